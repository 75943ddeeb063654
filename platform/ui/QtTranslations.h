#pragma once
// Qt's own dialogs (file, print, font, the standard buttons of a box) in Chinese, through Qt's translations
// of its base library (Debian's qt6-translations-l10n, which scripts/setup installs).

// Installs the translations into the application once, whoever asks first (the host or the module); false
// when there is no application or the translations are not installed.
bool InstallQtTranslations();
