# What a Windows SDK archive holds besides the library and its C files (TermlinkInstall.cmake):
#
#   README.md                     what is where, and the first steps in each language
#   bindings/python/              the package's sources (pip install bindings/python) and the
#                                 wheel that bundles this build's DLL
#   bindings/csharp/              the sources and Termlink.Net.csproj
#   bindings/pascal/              termlink.pas, termlinkclasses.pas
#   bindings/vb/                  termlink.bas (VB6 and VBA)
#   examples/                     one runnable example per language
#
# Each binding folder has its README; the licence and the notices are at the top.
install(FILES ${PROJECT_SOURCE_DIR}/docs/sdk-readme.md DESTINATION . RENAME README.md)

set(bindings ${PROJECT_SOURCE_DIR}/bindings)

# Python: the package, and a wheel of it with this build's termlink.dll (py3-none-win32 or
# py3-none-win_amd64), made with the host's Python (python3-setuptools, python3-wheel).
file(GLOB python_modules ${bindings}/python/termlink/*.py)
install(FILES ${bindings}/python/pyproject.toml ${bindings}/python/setup.py ${bindings}/python/README.md
              ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES
        DESTINATION bindings/python)
install(FILES ${python_modules} ${bindings}/python/termlink/py.typed DESTINATION bindings/python/termlink)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(wheel_platform win32)
else()
  set(wheel_platform win_amd64)
endif()
set(wheel ${CMAKE_BINARY_DIR}/python/termlink-${PROJECT_VERSION}-py3-none-${wheel_platform}.whl)
add_custom_command(OUTPUT ${wheel}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${wheel}
  COMMAND bash ${bindings}/python/build_wheels.sh ${CMAKE_BINARY_DIR}/python ${wheel_platform}=$<TARGET_FILE:termlink>
  DEPENDS termlink ${python_modules} ${bindings}/python/pyproject.toml ${bindings}/python/setup.py
          ${bindings}/python/build_wheels.sh
  COMMENT "The Python wheel with this build's termlink.dll"
  VERBATIM)
add_custom_target(termlink_python_wheel ALL DEPENDS ${wheel})
install(FILES ${wheel} DESTINATION bindings/python)

# C#: the sources and the project (the NuGet package, which needs every platform's library,
# is made by the native build's target "packages").
file(GLOB csharp_sources ${bindings}/csharp/*.cs)
install(FILES ${csharp_sources} ${bindings}/csharp/Termlink.Net.csproj ${bindings}/csharp/README.md
        DESTINATION bindings/csharp)

install(FILES ${bindings}/pascal/termlink.pas ${bindings}/pascal/termlinkclasses.pas ${bindings}/pascal/README.md
        DESTINATION bindings/pascal)
install(FILES ${bindings}/vb/termlink.bas ${bindings}/vb/README.md DESTINATION bindings/vb)

install(FILES ${PROJECT_SOURCE_DIR}/docs/example.c ${bindings}/python/example.py
              ${bindings}/csharp/example/Example.cs ${bindings}/pascal/example.pas
              ${bindings}/pascal/classes_example.pas ${bindings}/vb/Example.bas
        DESTINATION examples)
