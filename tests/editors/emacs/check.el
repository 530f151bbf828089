;;; check.el --- editors/emacs/velk-compile.el over VELK's reports  -*- lexical-binding: t -*-
;; emacs --batch -Q -l check.el: reads the fixtures and the captured
;; reports in compilation-mode with only VELK's entries in
;; `compilation-error-regexp-alist' and checks the file, line and type of
;; every report that names a place; then runs M-x compile with the command
;; of `velk-compile-command' over every case and checks the same in its
;; buffer. Environment: VELK_EMACS (editors/emacs), VELK_TESTS
;; (tests/editors), VELK_CAPTURES (written by capture.sh), VELK_BIN (the
;; assembler).

(require 'json)
(require 'compile)
(load (expand-file-name "velk-compile.el" (getenv "VELK_EMACS")) nil t)
(setq compilation-error-regexp-alist (mapcar #'car velk-compile-error-regexps))

(defvar check-failures 0)
(defvar check-passed 0)

(defun check-read-json (file)
  (let ((json-object-type 'alist) (json-array-type 'list) (json-key-type 'string))
    (json-read-file file)))

(defun check-messages ()
  "The (FILE LINE TYPE) of every message compilation-mode finds in this buffer."
  (compilation--ensure-parse (point-max))
  (let (found seen (pos (point-min)))
    (while pos
      (let ((msg (get-text-property pos 'compilation-message)))
        ;; One message may cover several stretches of text.
        (when (and msg (not (memq msg seen)))
          (push msg seen)
          (let ((loc (compilation--message->loc msg)))
            (push (list (caar (compilation--loc->file-struct loc))
                        (compilation--loc->line loc)
                        (if (= (compilation--message->type msg) 1) "warning" "error"))
                  found))))
      (setq pos (next-single-property-change pos 'compilation-message)))
    (nreverse found)))

(defun check-found (file)
  "The (FILE LINE TYPE) of every message compilation-mode finds in FILE."
  (with-temp-buffer
    (insert-file-contents file)
    (compilation-mode)
    (check-messages)))

(defun check-compile (command)
  "The (FILE LINE TYPE) of every message of M-x compile running COMMAND.
Waits for compilation's own end (its finish functions run once the last
output is in the buffer), not for the process alone, whose last output may
still be unread when it has exited."
  (let* ((done nil)
         (compilation-finish-functions (list (lambda (_buffer _how) (setq done t))))
         (buffer (compile command)))
    (with-current-buffer buffer
      (while (not done)
        (accept-process-output nil 0.05))
      (prog1 (check-messages) (kill-buffer buffer)))))

(defun check-expected (entries form)
  "The (FILE LINE TYPE) of every entry that names a place, in report FORM."
  (delq nil (mapcar (lambda (e)
                      (let* ((one-line (alist-get "one_line" e nil nil #'equal))
                             (at (if (and one-line (not (equal form "velk"))) one-line e))
                             (file (alist-get "file" at nil nil #'equal)))
                        (when file
                          (list file (alist-get "line" at nil nil #'equal) (alist-get "type" e nil nil #'equal)))))
                    entries)))

(defun check-equal (what found wanted)
  (if (equal found wanted)
      (setq check-passed (1+ check-passed))
    (setq check-failures (1+ check-failures))
    (message "%s:\n  found  %S\n  wanted %S" what found wanted)))

(defun check-file (file entries form)
  (check-equal file (check-found file) (check-expected entries form)))

(let ((tests (getenv "VELK_TESTS")) (captures (getenv "VELK_CAPTURES")))
  (let ((fixtures (cdr (assoc "e.asm" (check-read-json (expand-file-name "fixtures/expected.json" tests))))))
    (dolist (form '("velk" "gnu" "vc"))
      (check-file (expand-file-name (format "fixtures/%s.txt" form) tests) fixtures form)))
  (let ((cases (check-read-json (expand-file-name "cases/expected.json" tests))))
    ;; What the assemblers print, both streams in one, read as a file.
    (dolist (case cases)
      (dolist (run '(("velk" . "velk") ("gnu" . "gnu") ("vc" . "vc") ("dos-gnu" . "gnu")))
        (check-file (expand-file-name (format "%s.%s.txt" (file-name-sans-extension (car case)) (car run)) captures)
                    (cdr case) (cdr run))))
    ;; M-x compile in the cases' directory with the command velk-compile.el gives.
    (let ((default-directory (file-name-as-directory (expand-file-name "src" captures)))
          (velk-compile-program (getenv "VELK_BIN"))
          (compilation-ask-about-save nil))
      (check-equal "velk-compile-command" (velk-compile-command "my prog.asm")
                   (concat (shell-quote-argument velk-compile-program) " --error-format=gnu my\\ prog.asm 2>/dev/null"))
      (dolist (case cases)
        (dolist (form '("velk" "gnu" "vc"))
          (let* ((velk-compile-options (concat "--error-format=" form))
                 (command (velk-compile-command (car case))))
            (check-equal command (check-compile command) (check-expected (cdr case) form))))))))

(message "emacs: %d passed, %d failed" check-passed check-failures)
(kill-emacs (if (= check-failures 0) 0 1))
