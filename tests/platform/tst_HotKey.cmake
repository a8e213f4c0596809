# Keys typed with xdotool go to whichever window has the focus on the shared display.
set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11-keyboard)
