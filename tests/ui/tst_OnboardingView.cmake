set_tests_properties(${name} PROPERTIES LABELS "ui;threaded" TIMEOUT 300)
