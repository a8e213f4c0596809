target_link_libraries(${name} PRIVATE Qt6::Widgets)
# Without the display or bus it needs, every case skips: CTest says so too.
set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : [A-Za-z]+::initTestCase")
# Once more on a screen scaled by 2, where the host's device pixels are not Qt's.
add_test(NAME ${name}_scaled COMMAND ${name})
set_tests_properties(${name}_scaled PROPERTIES LABELS platform
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2"
  SKIP_REGULAR_EXPRESSION "SKIP   : [A-Za-z]+::initTestCase")
