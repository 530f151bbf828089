# The editors' files, installed where each editor finds them (component
# programs): Vim's runtime files under share/vim/vimfiles, the Emacs file
# under share/emacs/site-lisp/velk, and in share/velk the Neovim recipes
# and the VS Code extension as a .vsix. The .vsix is built with the build
# when node and npm are there and the extension's packages are installed
# (npm ci --prefix editors/vscode and --prefix editors/vscode/tools/vsce);
# packaging then needs no network. Without them there is no .vsix.
set(velk_editors "${PROJECT_SOURCE_DIR}/editors")
foreach(kind compiler ftdetect ftplugin syntax)
  install(FILES "${velk_editors}/vim/${kind}/velk.vim"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles/${kind} COMPONENT programs)
endforeach()
install(FILES "${velk_editors}/emacs/velk-compile.el"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/emacs/site-lisp/velk COMPONENT programs)
install(FILES "${velk_editors}/neovim/velk-lsp-0.7.lua" "${velk_editors}/neovim/velk-lsp-0.8.lua"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velk/neovim COMPONENT programs)

set(velk_vscode "${velk_editors}/vscode")
find_program(VELK_NODE node)
find_program(VELK_NPM npm)
if(VELK_NODE AND VELK_NPM AND EXISTS "${velk_vscode}/node_modules/vscode-languageclient/package.json"
   AND EXISTS "${velk_vscode}/tools/vsce/node_modules/.bin/vsce")
  file(READ "${velk_vscode}/package.json" velk_vscode_manifest)
  string(JSON velk_vscode_version GET "${velk_vscode_manifest}" version)
  set(velk_vsix "${CMAKE_BINARY_DIR}/editors/velk-asm-${velk_vscode_version}.vsix")
  add_custom_command(OUTPUT "${velk_vsix}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/editors"
    COMMAND "${velk_vscode}/tools/package-vsix.sh" --out "${velk_vsix}"
    DEPENDS "${velk_vscode}/package.json" "${velk_vscode}/package-lock.json" "${velk_vscode}/extension.js"
            "${velk_vscode}/find-server.js" "${velk_vscode}/language-configuration.json"
            "${velk_vscode}/syntaxes/velk.tmLanguage.json" "${velk_vscode}/README.md" "${velk_vscode}/.vscodeignore"
    COMMENT "Packaging the VS Code extension velk-asm-${velk_vscode_version}.vsix"
    VERBATIM)
  add_custom_target(velk_vsix ALL DEPENDS "${velk_vsix}")
  install(FILES "${velk_vsix}" DESTINATION ${CMAKE_INSTALL_DATADIR}/velk COMPONENT programs)
else()
  message(STATUS "VS Code extension: no .vsix is built or installed (it needs node, npm and "
                 "npm ci --prefix editors/vscode, npm ci --prefix editors/vscode/tools/vsce)")
endif()
