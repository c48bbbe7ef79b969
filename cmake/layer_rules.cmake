# The build holds each layer to what ARCHITECTURE.md says it never uses: the symbols its library
# takes from elsewhere are checked (tools/check-layer.sh) before the program or a test links it,
# so a call that breaks a rule fails the build, naming the layer and what it reached.
add_custom_target(layer_rules)

set(alsa ALSA ${ALSA_LINK_LIBRARIES})
set(pulse libpulse ${PULSE_LINK_LIBRARIES})
set(sndfile libsndfile ${SNDFILE_LINK_LIBRARIES})
set(qt_core "Qt Core" $<TARGET_FILE:Qt6::Core>)
set(qt_gui "Qt GUI" $<TARGET_FILE:Qt6::Gui>)
set(qt_widgets "Qt Widgets" $<TARGET_FILE:Qt6::Widgets>)
# The forms ask the platform layer: POSIX's calls (with the _chk and _2 forms a hardened build
# calls instead), the C++ library's files and Qt's files, folders and processes.
set(file_and_process_calls "file-system and process calls" "matching:^((__)?(open|openat|creat|close|read|write|pread|\
pwrite|unlink|unlinkat|remove|rename|renameat|renameat2|mkdir|mkdirat|rmdir|stat|lstat|fstat|fstatat|statx|access|\
faccessat|euidaccess|opendir|fdopendir|readdir|closedir|scandir|nftw|glob|realpath|readlink|readlinkat|symlink|link|\
linkat|chmod|fchmod|chown|truncate|ftruncate|fsync|fdatasync|mkstemp|mkdtemp|tmpfile|fopen|freopen|fdopen|chdir|\
getcwd|dup|dup2|dup3|pipe|pipe2|fork|vfork|execv|execve|execvp|execvpe|execl|execlp|execle|posix_spawn|posix_spawnp|\
system|popen|pclose|waitpid|waitid|kill|killpg|statfs|statvfs|mkfifo|utimensat)(64)?(_2|_chk)?$|std::filesystem::|\
std::basic_(i|o)?fstream|std::basic_filebuf|Q(Dir|File|FileInfo|FileDevice|SaveFile|TemporaryFile|TemporaryDir|\
DirIterator|Process|StorageInfo|LockFile|FileSystemWatcher)::|QStandardPaths::(findExecutable|locate))")

# A layer never uses what follows: pairs of a name for the message and either a shared library or
# "matching:" and a pattern of the symbols' demangled names.
function(orvellis_layer_never layer)
  set(held ${CMAKE_CURRENT_BINARY_DIR}/${layer}_layer_rules.held)
  set(libraries)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs what from)
    if(NOT from MATCHES "^matching:")
      list(APPEND libraries ${from})
    endif()
  endwhile()
  add_custom_command(OUTPUT ${held}
    COMMAND ${PROJECT_SOURCE_DIR}/tools/check-layer.sh ${CMAKE_NM} ${layer} $<TARGET_FILE:orvellis_${layer}> ${held}
            ${ARGN}
    DEPENDS orvellis_${layer} ${PROJECT_SOURCE_DIR}/tools/check-layer.sh ${libraries}
    COMMENT "Checking what the ${layer} layer uses"
    VERBATIM)
  add_custom_target(orvellis_${layer}_rules DEPENDS ${held})
  add_dependencies(layer_rules orvellis_${layer}_rules)
endfunction()

orvellis_layer_never(core ${alsa} ${pulse} ${sndfile} ${qt_core} ${qt_gui} ${qt_widgets})
orvellis_layer_never(platform ${alsa} ${pulse} ${sndfile} ${qt_core} ${qt_gui} ${qt_widgets})
orvellis_layer_never(sound ${qt_core} ${qt_gui} ${qt_widgets})
orvellis_layer_never(toolkit_core ${alsa} ${pulse} ${sndfile} ${qt_gui} ${qt_widgets})
orvellis_layer_never(toolkit ${alsa} ${pulse} ${sndfile})
orvellis_layer_never(engine ${alsa} ${pulse} ${sndfile} ${qt_gui} ${qt_widgets})
orvellis_layer_never(forms ${alsa} ${pulse} ${sndfile} ${file_and_process_calls})
