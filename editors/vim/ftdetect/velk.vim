" VELK sources: .a80 and .z80 files, and any other file (.asm, .s, ...)
" whose first or last five lines hold a modeline that names the filetype
" velk, such as "; vim: ft=velk". The modeline is read here as well, so
" that it counts with 'nomodeline' too; other .asm files are left alone.
autocmd BufNewFile,BufRead *.a80,*.z80 setfiletype velk
autocmd BufNewFile,BufRead * call s:VelkModeline()

function! s:VelkModeline() abort
  if &filetype ==# 'velk'
    return
  endif
  let last = line('$')
  let lines = getline(1, min([5, last]))
  if last > 5
    let lines += getline(max([6, last - 4]), last)
  endif
  for text in lines
    if text =~# '\%(^\|\s\)\%(vim\=\|ex\):.*\%(\s\|:\)\%(ft\|filetype\)=velk\%(\s\|:\|$\)'
      setlocal filetype=velk
      return
    endif
  endfor
endfunction
