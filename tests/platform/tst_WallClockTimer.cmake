set_tests_properties(${name} PROPERTIES LABELS "platform;threaded")
