add_dependencies(${name} ramong)
target_sources(${name} PRIVATE ${extra}/DesktopHarness.cpp ${extra}/RealApp.cpp)
# The app it starts grabs the hot key of the shared display, as the hot-key tests do.
set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11-keyboard)
