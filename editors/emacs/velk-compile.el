;;; velk-compile.el --- VELK reports in M-x compile  -*- lexical-binding: t -*-

;; Teaches compilation-mode the reports of VELK, the cross-assembler for
;; the 8080 family:
;;   velk          "e.asm",5 : Value not within allowed range.
;;                 "e.asm",6 (copy) : ...        (inside an expansion of copy)
;;   velk-undefined  File e.asm, Line 7 : Undefined label nowhere
;;   velk-gnu      e.asm:5: error: ...   e.asm:9: warning: ...
;;   velk-vc       e.asm(5) : error: ...
;; The two-line form does not say error or warning: "Probably unintended
;; NOP" is the warning, all else are errors. Reports without a source
;; ("VK80 : ...", "velk: error: ...") name no place and are not matched.
;;
;; Standard error carries only the progress text ("Reading line   100" and
;; a carriage return). The command of `velk-compile-command' leaves it
;; out; the entries also read a report that follows it on the same line,
;; as in a saved log of both streams.
;;
;; (load "/path/to/velk-compile.el") or put it on the load-path and
;; (require 'velk-compile); then
;; (add-hook 'asm-mode-hook #'velk-compile-set-command) makes M-x compile
;; offer "velk --error-format=gnu prog.asm 2>/dev/null" in a source buffer.

;;; Code:

(require 'compile)
(require 'subr-x)

(defgroup velk-compile nil
  "VELK's reports in compilation-mode."
  :group 'compilation)

(defcustom velk-compile-program "velk"
  "The assembler that `velk-compile-command' runs."
  :type 'string)

(defcustom velk-compile-options "--error-format=gnu"
  "The options that `velk-compile-command' puts before the source name,
as the shell reads them."
  :type 'string)

(defconst velk-compile-error-regexps
  '((velk
     "^\"\\([^\"\n]+\\)\",\\([0-9]+\\)\\(?: ([^)\n]*)\\)? : \\(Probably unintended NOP\\.\\)?"
     1 2 nil (3 . nil))
    (velk-undefined
     "^\\(?:.*\r\\)?File \\(.+?\\), Line \\([0-9]+\\) : Undefined label "
     1 2 nil 2)
    (velk-gnu
     "^\\(?:.*\r\\)?\\(.+?\\):\\([0-9]+\\): \\(?:error\\|\\(warning\\)\\): "
     1 2 nil (3 . nil))
    (velk-vc
     "^\\(?:.*\r\\)?\\(.+?\\)(\\([0-9]+\\)) : \\(?:error\\|\\(warning\\)\\): "
     1 2 nil (3 . nil)))
  "Entries of `compilation-error-regexp-alist-alist' for VELK's reports.")

(dolist (entry velk-compile-error-regexps)
  (setf (alist-get (car entry) compilation-error-regexp-alist-alist) (cdr entry))
  (add-to-list 'compilation-error-regexp-alist (car entry)))

(defun velk-compile-command (file)
  "The shell command that assembles FILE and keeps standard output only."
  (concat (shell-quote-argument velk-compile-program) " "
          (if (string-empty-p velk-compile-options) "" (concat velk-compile-options " "))
          (shell-quote-argument file)
          (if (memq system-type '(windows-nt ms-dos)) " 2>NUL" " 2>/dev/null")))

(defun velk-compile-set-command ()
  "Make `compile-command' assemble the current buffer's file."
  (when buffer-file-name
    (setq-local compile-command
                (velk-compile-command (file-name-nondirectory buffer-file-name)))))

(provide 'velk-compile)
;;; velk-compile.el ends here
