target_link_libraries(${name} PRIVATE Qt6::Widgets PkgConfig::XCB)
# The pointer of the shared display clicks the icon.
set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11-keyboard)
