target_sources(${name} PRIVATE ${extra}/RealApp.cpp)
add_dependencies(${name} ramong ramong-sync)
