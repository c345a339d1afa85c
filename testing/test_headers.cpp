// The owner of the tests' precompiled headers has nothing of its own to compile.
