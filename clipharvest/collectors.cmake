# Sources of the Tudou, Sina and Youku collectors, added to the targets that
# clipharvest/CMakeLists.txt defines (clipharvest_core, clipharvest_window).
target_sources(clipharvest_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/xmldoc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xmldoc.h
  ${CMAKE_CURRENT_LIST_DIR}/tudou.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tudou.h
  ${CMAKE_CURRENT_LIST_DIR}/sina.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sina.h
  ${CMAKE_CURRENT_LIST_DIR}/youku.cpp
  ${CMAKE_CURRENT_LIST_DIR}/youku.h
  ${CMAKE_CURRENT_LIST_DIR}/youkufeed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/youkufeed.h)
target_sources(clipharvest_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/form1_tudou.cpp
  ${CMAKE_CURRENT_LIST_DIR}/form1_sina.cpp
  ${CMAKE_CURRENT_LIST_DIR}/form1_youku.cpp)
