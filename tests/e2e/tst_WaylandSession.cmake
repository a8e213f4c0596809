add_dependencies(${name} ramong)
target_sources(${name} PRIVATE ${extra}/DesktopHarness.cpp ${extra}/RealApp.cpp)
target_link_libraries(${name} PRIVATE Qt6::DBus)
set_tests_properties(${name} PROPERTIES TIMEOUT 300)
