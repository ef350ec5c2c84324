varonel_test(hotkey_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HotkeyManagerTests.cpp
  LINKS varonel_hotkeys varonel_sim
)
