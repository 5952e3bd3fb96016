// The web and e-mail addresses of a contact as the desktop is asked to open them. The
// stored texts are typed by users and come from shared farm files, so an address is
// built from them only in the forms that open a browser or an e-mail program.
#pragma once

#include <QString>

// The web page to open for `text`: trimmed; "http://" in front unless it begins with
// "http" (any case). Empty when there is nothing to open: an empty text, a text with
// blanks or control characters in it, one that names another scheme ("file:",
// "javascript:" ...), anything that is not then a well-formed http or https address
// with a host, or longer than 255 characters.
QString ContactWebAddress(const QString& text);

// The new e-mail to open for `text`: trimmed; "mailto:" in front unless it begins with
// it (any case); only the address itself, anything from a '?' or '#' on left out and a
// '%' kept as itself. Empty for an empty text, a text with blanks or control
// characters, an address without "@" or with more than one address, or a result
// longer than 255 characters.
QString ContactMailAddress(const QString& text);

// `address` without carriage returns, line feeds and other control characters, so that
// it can be joined into a list of recipients.
QString WithoutControlCharacters(const QString& address);
