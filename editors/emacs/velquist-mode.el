;;; velquist-mode.el --- Major modes for the sources Velquist compiles  -*- lexical-binding: t -*-

;; Version: 2.31
;; Keywords: languages

;;; Commentary:

;; One major mode for each kind of source of the Marlix editor that
;; Velquist compiles, chosen by the file's extension in any letter case:
;; charset tables (.CHS), escape tables (.ESC), language (.LNG), keyboard
;; (.KEY), random (.RAN) and help (.HLP) sources.  Each has font-lock for
;; the comments, names, commands, keys, tokens such as \d228, group headings
;; and help block markers of its kind; all but the help mode have the
;; comment syntax of a semicolon at the start of a line.
;;
;; M-x compile with "velquist -nWq --messages=gnu FILE" (each mode sets it
;; as the compile command) jumps to every complaint and warning, and to the
;; file of a failure ("velquist: Cannot read FILE: ...").
;;
;; With eglot, M-x eglot starts velquist-lsp for these modes: diagnostics as
;; you type, completion, hover, quick fixes and an outline (imenu).

;;; Code:

(require 'compile)

(defgroup velquist nil
  "Editing the sources that Velquist compiles for the Marlix editor."
  :group 'languages)

(defcustom velquist-program "velquist"
  "The Velquist program that `compile' runs on a source."
  :type 'string)

(defcustom velquist-lsp-program "velquist-lsp"
  "The language server that eglot starts for Velquist sources."
  :type 'string)

(defface velquist-marker-face '((t :inherit font-lock-builtin-face))
  "Face of the item markers of random sources and the help block lines.")

;;; Compilation: the --messages=gnu lines and the failure lines.

(add-to-list 'compilation-error-regexp-alist-alist
             '(velquist "^\\([^:\n]+\\):\\([0-9]+\\): \\(warning: \\)?" 1 2 nil (3)))
(add-to-list 'compilation-error-regexp-alist-alist
             '(velquist-failure
               "^velquist: Cannot \\(?:read\\|write\\|delete\\) \\([^:\n]+\\)" 1 nil nil 2))
(add-to-list 'compilation-error-regexp-alist 'velquist)
(add-to-list 'compilation-error-regexp-alist 'velquist-failure)

;;; Font-lock of each kind.

(defconst velquist--comment-line '("^[ \t]*;.*$" . font-lock-comment-face)
  "A comment line of the language, keyboard and random sources.")

(defconst velquist-lng-font-lock-keywords
  (list velquist--comment-line
        '("^[ \t]*\\([A-Za-z][A-Za-z0-9_]*\\)" 1 font-lock-variable-name-face)
        '("\\\\[nr]" . font-lock-constant-face)
        '("%[-+ #0]*[0-9]*\\(?:\\.[0-9]*\\)?[hlL]?[diuoxXcsfeEgGpn%]" 0 font-lock-builtin-face t)
        '("[\"'][^\n]*[\"'][ \t]*$" 0 font-lock-string-face keep))
  "Font-lock of language sources.
Comments, names, escapes, directives and quoted texts.")

(defconst velquist-key-font-lock-keywords
  (list velquist--comment-line
        '("^[ \t]*\\([^; \t\n][^ \t\n]*\\)[ \t]+\\([Mm][Aa][Cc][Rr][Oo]\\)\\_>"
          (1 font-lock-constant-face) (2 font-lock-keyword-face))
        '("^[ \t]*\\([^; \t\n][^ \t\n]*\\)\\(?:[ \t]+\\([^ \t\n]+\\)\\)?"
          (1 font-lock-constant-face keep) (2 font-lock-function-name-face keep t))
        '("\"[^\"\n]*\"?" 0 font-lock-string-face t))
  "Font-lock of keyboard sources.
Comments, keys, commands, the macro word and quoted texts.")

(defconst velquist-ran-font-lock-keywords
  (list velquist--comment-line
        '("^[ \t]*\\([-*#$=+]\\)" 1 'velquist-marker-face)
        '("^[ \t]*\\([^-;*#$=+ \t\n][^=\n]*:[^=\n]*\\)$" 1 font-lock-type-face)
        '("^[ \t]*\\([^-;*#$=+ \t\n][^=\n]*\\)=" 1 font-lock-variable-name-face)
        '("^[ \t]*\\([^-;*#$=+ \t\n][^=\n]*\\)$" 1 font-lock-function-name-face))
  "Font-lock of random sources.
Comments, item markers, templates, assignments and headings.")

(defconst velquist-hlp-font-lock-keywords
  '(("^\\(\\*[Bb] \\)[ \t]*\\([-+]?[0-9]*\\)\\([^\n]*\\)"
     (1 'velquist-marker-face) (2 font-lock-constant-face) (3 font-lock-function-name-face))
    ("^\\*[Ee].*$" 0 'velquist-marker-face))
  "Font-lock of help sources.
Block start lines (number and title) and end lines.")

(defun velquist--table-font-lock-keywords (end-regexp)
  "Font-lock of charset and escape tables, END as END-REGEXP matches it."
  (list '("^;.*$" . font-lock-comment-face)
        '("^..[^;\n]*\\(;.*\\)$" 1 font-lock-comment-face)
        '("\\\\\\(?:d[ \t]*[-+]?[0-9]*\\|x[ \t]*[0-9A-Fa-f]*\\)" . font-lock-constant-face)
        '("\\\\[0\\\\]" . font-lock-builtin-face)
        (cons end-regexp 'font-lock-keyword-face)))

(defconst velquist-chs-font-lock-keywords
  (velquist--table-font-lock-keywords "^[ \t]*[Ee][Nn][Dd][ \t]*\\(;.*\\)?$")
  "Font-lock of charset tables: END alone on its line, blanks around it allowed.")

(defconst velquist-esc-font-lock-keywords
  (velquist--table-font-lock-keywords "^[Ee][Nn][Dd][ \t]*\\(;.*\\)?$")
  "Font-lock of escape tables: END in the first column.")

;;; The modes.

(defun velquist--set-compile-command ()
  "Make `compile' check the visited source."
  (when buffer-file-name
    (setq-local compile-command
                (concat velquist-program " -nWq --messages=gnu "
                        (shell-quote-argument (file-name-nondirectory buffer-file-name))))))

(defun velquist--semicolon-comments ()
  "A comment is a line that begins with a semicolon."
  (setq-local comment-start "; ")
  (setq-local comment-start-skip "^[ \t]*;+[ \t]*")
  (setq-local comment-use-syntax nil))

(defmacro velquist--define-mode (name title keywords doc &rest body)
  "Define `velquist-NAME-mode' titled TITLE with font-lock KEYWORDS, DOC and BODY."
  (declare (indent 3) (doc-string 4))
  `(define-derived-mode ,(intern (format "velquist-%s-mode" name)) text-mode ,title
     ,doc
     (setq-local font-lock-defaults '(,keywords t))
     (velquist--set-compile-command)
     ,@body))

(velquist--define-mode "chs" "Velquist-CHS" velquist-chs-font-lock-keywords
  "Major mode of Velquist charset tables (.CHS)."
  (velquist--semicolon-comments))
(velquist--define-mode "esc" "Velquist-ESC" velquist-esc-font-lock-keywords
  "Major mode of Velquist escape tables (.ESC)."
  (velquist--semicolon-comments))
(velquist--define-mode "lng" "Velquist-LNG" velquist-lng-font-lock-keywords
  "Major mode of Velquist language sources (MARLIX.LNG)."
  (velquist--semicolon-comments))
(velquist--define-mode "key" "Velquist-KEY" velquist-key-font-lock-keywords
  "Major mode of Velquist keyboard sources (MARLIX.KEY)."
  (velquist--semicolon-comments))
(velquist--define-mode "ran" "Velquist-RAN" velquist-ran-font-lock-keywords
  "Major mode of Velquist random sources (.RAN)."
  (velquist--semicolon-comments))
(velquist--define-mode "hlp" "Velquist-HLP" velquist-hlp-font-lock-keywords
  "Major mode of Velquist help sources (MARLIX.HLP).
Lines between blocks are commentary.")

;;;###autoload
(dolist (entry '(("\\.[Cc][Hh][Ss]\\'" . velquist-chs-mode)
                 ("\\.[Ee][Ss][Cc]\\'" . velquist-esc-mode)
                 ("\\.[Ll][Nn][Gg]\\'" . velquist-lng-mode)
                 ("\\.[Kk][Ee][Yy]\\'" . velquist-key-mode)
                 ("\\.[Rr][Aa][Nn]\\'" . velquist-ran-mode)
                 ("\\.[Hh][Ll][Pp]\\'" . velquist-hlp-mode)))
  (add-to-list 'auto-mode-alist entry))

;;; The language server with eglot.

(defconst velquist-modes
  '(velquist-chs-mode velquist-esc-mode velquist-lng-mode
    velquist-key-mode velquist-ran-mode velquist-hlp-mode)
  "The major modes of Velquist sources.")

(defvar eglot-server-programs)

;;;###autoload
(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs
               (cons velquist-modes (lambda (&optional _interactive) (list velquist-lsp-program)))))

(provide 'velquist-mode)
;;; velquist-mode.el ends here
