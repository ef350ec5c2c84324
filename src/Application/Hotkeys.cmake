varonel_library(varonel_hotkeys
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HotkeyManager.cpp
  LINKS varonel_platform
)
