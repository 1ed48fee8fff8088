;;; 50velquist.el --- Debian start file of the Velquist modes  -*- lexical-binding: t -*-
;; The modes of the sources Velquist compiles, loaded when a source is
;; visited, when compile is used, or when eglot is (for velquist-lsp).
(if (not (file-exists-p "/usr/share/emacs/site-lisp/velquist/velquist-mode.el"))
    (message "velquist removed but not purged, skipping setup")
  ;; The compiled modes first (emacsen-common's install script), the source
  ;; behind them.
  (debian-pkg-add-load-path-item "/usr/share/emacs/site-lisp/velquist")
  (debian-pkg-add-load-path-item
   (concat "/usr/share/" (symbol-name debian-emacs-flavor) "/site-lisp/elpa/velquist"))
  (dolist (mode '(velquist-chs-mode velquist-esc-mode velquist-lng-mode
                  velquist-key-mode velquist-ran-mode velquist-hlp-mode))
    (autoload mode "velquist-mode" nil t))
  (dolist (entry '(("\\.[Cc][Hh][Ss]\\'" . velquist-chs-mode)
                   ("\\.[Ee][Ss][Cc]\\'" . velquist-esc-mode)
                   ("\\.[Ll][Nn][Gg]\\'" . velquist-lng-mode)
                   ("\\.[Kk][Ee][Yy]\\'" . velquist-key-mode)
                   ("\\.[Rr][Aa][Nn]\\'" . velquist-ran-mode)
                   ("\\.[Hh][Ll][Pp]\\'" . velquist-hlp-mode)))
    (add-to-list 'auto-mode-alist entry))
  (with-eval-after-load 'compile (require 'velquist-mode))
  (with-eval-after-load 'eglot (require 'velquist-mode)))
