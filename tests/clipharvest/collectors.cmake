# Tests of the Tudou, Sina and Youku collectors (included by tests/clipharvest/CMakeLists.txt).
