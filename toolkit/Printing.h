#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;
class QWidget;

namespace larderwick::toolkit {

// Prints an image of the window's client area, as it shows now, on the
// system's default printer without a dialog, scaled to fit the page with its
// proportions kept and placed at the top of the page. Gives why nothing was
// printed, or an empty text when the printer took the page.
[[nodiscard]] QString PrintWindowImage(QWidget& window);

// The document's pages: laid out by the document on the default printer's
// paper, between margins, page breaks between lines, numbered when there is
// more than one. Needs the GUI application object.
//
// PrintDocument prints them on the default printer without a dialog, as a
// job of that title, and gives why nothing was printed or an empty text.
// DocumentPdf gives them as a PDF, or nothing when it could not be made.
[[nodiscard]] QString PrintDocument(QTextDocument& document, const QString& title);
[[nodiscard]] QByteArray DocumentPdf(QTextDocument& document, const QString& title);

} // namespace larderwick::toolkit
