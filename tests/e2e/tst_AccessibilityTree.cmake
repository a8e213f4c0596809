add_dependencies(${name} ramong)
target_sources(${name} PRIVATE ${extra}/DesktopHarness.cpp ${extra}/RealApp.cpp)
set_tests_properties(${name} PROPERTIES TIMEOUT 300)
