# Where neither service is offered the shortcut falls back to the X grab of the shared display.
set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11-keyboard)
