// The contact editor (dialog 1363): one contact's name and address block and its two
// contact persons. It edits the caller's record: a key of 0 is a new contact whose TYPE
// carries the roles it is created in; after OK the record holds what was stored.
#pragma once

#include "db/records/ContactRecords.h"
#include "TWACODBC.h"

#include <QDialog>

class DialogLayout;
class QLineEdit;

class ContactDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1363;
  enum ControlId : int {
    kNameLabel = 1265,
    kName = 1266,
    kAddressLabel = 1334,
    kAddress1 = 1335,
    kAddress2 = 1337,
    kCityLabel = 1338,
    kCity = 1339,
    kStateLabel = 1340,
    kState = 1341,
    kPostalLabel = 1342,
    kPostal = 1343,
    kCountryLabel = 1344,
    kCountry = 1345,
    kPhoneLabel = 1346,
    kPhone = 1347,
    kFaxLabel = 1348,
    kFax = 1349,
    kEmailLabel = 1350,
    kEmail = 1351,
    kInternetLabel = 1352,
    kUrl = 1353,
    kNoteLabel = 1354,
    kNote = 1355,
    kPersonsGroup = 1356,
    kPersonNameLabel = 1267,
    kPerson1Name = 1268,
    kPerson2Name = 1269,
    kPersonTitleLabel = 1270,
    kPerson1Title = 1271,
    kPerson2Title = 1272,
    kPersonPhoneLabel = 1273,
    kPerson1Phone = 1274,
    kPerson2Phone = 1275,
    kPersonFaxLabel = 1276,
    kPerson1Fax = 1277,
    kPerson2Fax = 1278,
    kPersonEmailLabel = 1279,
    kPerson1Email = 1280,
    kPerson2Email = 1281,
    kPersonCommentLabel = 1282,
    kPerson1Comment = 1283,
    kPerson2Comment = 1284,
    kMailButton = 1243,
    kPerson1MailButton = 1244,
    kPerson2MailButton = 1245,
    kWebButton = 1358,
    kHelp = 6,
    kOk = 1,
    kCancel = 2,
  };

  ContactDlg(DbHandle database, ContactRecord& record, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }

  void accept() override;  // checks the name, writes what changed, ends with IDOK
  void reject() override;  // IDCANCEL, the record untouched

 private:
  void openMail(QLineEdit* edit);
  void openWebPage();

  DbHandle database_;
  ContactRecord& record_;
  DialogLayout* layout_;
  QLineEdit* name_ = nullptr;
  QLineEdit* url_ = nullptr;
};

// Runs the editor modally on `record`; IDOK after the contact was written (or left
// unchanged), IDCANCEL otherwise.
int RunContactDialog(QWidget* parent, DbHandle database, ContactRecord& record);
