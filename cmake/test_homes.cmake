# The tests' homes (veltra_give_tests_homes): empties ROOT and makes a folder in it for each
# test named in the file NAMES, one name a line.
file(REMOVE_RECURSE "${ROOT}")
file(STRINGS "${NAMES}" names)
foreach(name IN LISTS names)
  file(MAKE_DIRECTORY "${ROOT}/${name}")
endforeach()
