# Where an installed Webloom keeps its files, below the install prefix.
# Linux: the usual tree, the add-on and the engine stand-in in a library
# folder of their own that kyx finds relative to itself. Windows: one flat
# folder, kyx2web.dll ready to drop into the host's add-on folder with
# kyx.exe and grvdll.dll beside it.
if(WIN32)
  set(KYX_INSTALL_BINDIR .)
  set(KYX_INSTALL_LIBRARYDIR .)
  set(KYX_INSTALL_DOCDIR .)
  set(KYX_LIBRARY_FOLDER "")
else()
  set(KYX_INSTALL_BINDIR bin)
  set(KYX_INSTALL_LIBRARYDIR lib/webloom)
  set(KYX_INSTALL_DOCDIR share/doc/webloom)
  set(KYX_INSTALL_MANDIR share/man/man1)
  set(KYX_INSTALL_COMPLETIONDIR share/bash-completion/completions)
  # The library folder as seen from kyx's own folder.
  file(RELATIVE_PATH KYX_LIBRARY_FOLDER /prefix/${KYX_INSTALL_BINDIR}
       /prefix/${KYX_INSTALL_LIBRARYDIR})
endif()
