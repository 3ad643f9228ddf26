# Read by ctest after the host tests are listed (see tests/CMakeLists.txt): the
# state fuzz runs several times longer than any other host test, about a minute
# and a half under AddressSanitizer, so it starts first, beside the short ones,
# instead of running alone after them.
set_tests_properties(StateFuzz.NoStateCrashesAndARefusedOneChangesNothing PROPERTIES COST 20000)
