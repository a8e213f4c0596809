target_sources(${name} PRIVATE ${extra}/RealApp.cpp)
add_dependencies(${name} ramong)
# Keys typed with xdotool go to whichever window has the focus on the shared display.
set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11-keyboard TIMEOUT 300)
