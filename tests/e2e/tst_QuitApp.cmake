add_dependencies(${name} ramong)
