add_dependencies(${name} ramong)
target_sources(${name} PRIVATE ${extra}/RealApp.cpp)
target_link_libraries(${name} PRIVATE Qt6::DBus)
# It answers the quit question with keys on the shared display.
set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11-keyboard TIMEOUT 120)
