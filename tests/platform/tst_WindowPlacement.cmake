target_link_libraries(${name} PRIVATE Qt6::Widgets PkgConfig::XCB)
# The focus moves between windows of the shared display.
set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11-keyboard)
