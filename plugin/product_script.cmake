# Tests of the product script's panels.
