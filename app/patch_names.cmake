# The patch and bank name controls and their tests.
