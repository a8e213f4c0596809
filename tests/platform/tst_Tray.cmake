target_link_libraries(${name} PRIVATE Qt6::Widgets)
# Once more on a screen scaled by 2, where the host's device pixels are not Qt's.
ruk_register_test(${name}_scaled ${name} platform "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2")
