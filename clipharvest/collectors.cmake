# Sources of the Tudou, Sina and Youku collectors, added to the targets that
# clipharvest/CMakeLists.txt defines (clipharvest_core, clipharvest_window).
target_sources(clipharvest_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/form1_tudou.cpp
  ${CMAKE_CURRENT_LIST_DIR}/form1_sina.cpp
  ${CMAKE_CURRENT_LIST_DIR}/form1_youku.cpp)
