# Real stand-in tools are searched and tested, which takes a few seconds. Its threads are the
# connection model's, which tst_OnboardingModel runs under ThreadSanitizer; under the view,
# Qt's uninstrumented pool start-up in a widget process reports races inside Qt itself.
set_tests_properties(${name} PROPERTIES TIMEOUT 300)
