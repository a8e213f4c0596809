# Where neither service is offered the shortcut falls back to the X grab of the shared display.
set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11-keyboard)
# Without the display or bus it needs, every case skips: CTest says so too.
set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : [A-Za-z]+::initTestCase")
