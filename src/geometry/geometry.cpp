// The geometry module's translation units are listed beside this one in CMakeLists.txt.
