# The patch grid control and its tests.
