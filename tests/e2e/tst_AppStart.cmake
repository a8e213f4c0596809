add_dependencies(${name} ramong)
target_compile_definitions(${name} PRIVATE RUK_VERSION_TEXT="${PROJECT_VERSION}")
