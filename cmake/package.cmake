# The Debian package, made in the Release build by `cpack -G DEB` (tools/make-deb.sh does it all):
# orvellis_<version>_amd64.deb with what the install rules put under /usr. Its dependencies are the
# libraries the program links, as dpkg-shlibdeps finds their packages, the encoder, and ALSA's pulse
# plugin (the sound server's default device, and the mixer of each of its inputs); it recommends
# xdg-utils, whose xdg-open shows the help page.
set(CPACK_PACKAGE_NAME orvellis)
set(CPACK_PACKAGE_VENDOR "The Orvellis authors")
set(CPACK_PACKAGE_CONTACT "The Orvellis authors <${ORVELLIS_SUPPORT_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sound recorder with MP3 conversion")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "lame, libasound2-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Orvellis records from a sound card into PCM WAV files, with pause and resume
and a running display of time, size and input level, and plays the
recordings back. It keeps a list of the recordings made since it started,
from which a recording is played, saved under a new name, converted to MP3
or removed from the list, and converts any WAV file to MP3 with lame behind
a progress window that can be cancelled.
.
Settings choose the sound card, the recording input and its volume, the
recording format (twenty rate, bit and channel combinations), the folder for
new recordings and conversion on stop, and the MP3 bit rate, mode and
quality.")
include(CPack)
