set_tests_properties(${name} PROPERTIES LABELS "core;threaded" TIMEOUT 300)
