// The ready-made data files: where they are found, how their values read, and files
// that are broken or hostile.
#include "db/readymade/ReadyMadeData.h"

#include "core/files/ApplicationFolder.h"
#include "core/settings/Registry.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Gives a test its own application folder, in whose "Other" subfolder it writes the data files
// that the readers then find through the registry. A test has to write its file before the lookup
// that should see it.
class ReadyMadeDataTest : public testing::Test {
 protected:
  // The path ends in a slash because file names are appended to it directly. The folder is made
  // first and then entered in the registry, which is where the code under test learns of it.
  void SetUp() override {
    app_ = TestHome() + QStringLiteral("/Acrefield Manager/");
    QDir().mkpath(app_ + QStringLiteral("Other"));
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app_.toStdU16String().c_str());
  }
  // LanguageCode is global, so a code left behind would make later tests look for another
  // language's file. No files are removed here; going back to 0000 lets the next test read the
  // _0000 file it writes.
  void TearDown() override { SetLanguageCode(u"0000"); }

  // Copies four characters and the terminating zero, so a code passed in must be exactly four
  // characters long; a shorter one would be read past its end.
  static void SetLanguageCode(const char16_t* code) { std::copy_n(code, 5, LanguageCode); }

  // Truncate lets a test replace a file it wrote before. The file is closed, and so flushed, when
  // the QFile goes out of scope, before any reader opens it. A failed ASSERT leaves only this
  // helper, not the calling test.
  void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(app_ + QStringLiteral("Other/") + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  // The expected answer is 1 for a species that was found and 0 for none. The record starts
  // zeroed, so fields the lookup does not fill compare as 0 or empty.
  SpecieRecord Lookup(const char16_t* name, int expected = 1) {
    SpecieRecord record{};
    EXPECT_EQ(LookupPredefinedSpecie(name, &record), expected);
    return record;
  }

  QString app_;
};

// Three day counts are packed into one number, three decimal digits apiece: 145,150,155 gives 145
// * 1000000 + 150 * 1000 + 155 = 145150155. A part that is empty, signed minus, above three digits
// or not a whole number counts as 0 while the others stay, so "21.5,22,23" gives 22023. Any other
// count of parts makes the whole value 0.
TEST(ReadyMadeValues, DayTriples) {
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"145,150,155", 145150155}, {"280, 283 ,290", 280283290}, {"150,,155", 150000155}, {"150,152", 0},
      {"1,2,3,4", 0},             {"", 0},                      {"x,150,155", 150155},   {"+21,21,21", 21021021},
      {"-5,10,20", 10020},        {"1000,10,20", 10020},        {"21.5,22,23", 22023},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDayTriple(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// Days run from 1 to 365, with -1 as a special value; everything else reads as 0. The case 65566
// is 65536 + 30 and would turn into a valid 30 if the number were narrowed to 16 bits before its
// range is checked.
TEST(ReadyMadeValues, ReminderDaysAndYesNo) {
  const struct {
    const char* text;
    int16_t days;
  } days[] = {{"30", 30}, {" 365 ", 365}, {"-1", -1}, {"0", 0}, {"366", 0}, {"400", 0}, {"65566", 0}, {"", 0}, {"7d", 0}};
  for (const auto& c : days) EXPECT_EQ(ParseReminderDays(QString::fromLatin1(c.text)), c.days) << c.text;
  // The same -1 seen as an unsigned 16-bit value, the form in which the species test below
  // compares it.
  EXPECT_EQ(uint16_t(ParseReminderDays(QStringLiteral("-1"))), 0xFFFF);

  for (const char* yes : {"Y", "y", "YES", "yes", " Yes "}) EXPECT_TRUE(IsYesValue(QString::fromLatin1(yes))) << yes;
  for (const char* no : {"N", "no", "true", "1", "", "Yess"}) EXPECT_FALSE(IsYesValue(QString::fromLatin1(no))) << no;
}

// The first word picks the group, the second the type, and a third is looked at only where it can
// change the type: after LC,AC and LC,TE. So "LC,AC,XX" is refused with 0, but "LC,GN,BO" stays 1
// and "AC,RM,XX" stays 7. An empty second word ends the reading, which is why "AC,,IN" gives 6 and
// not 8.
TEST(ReadyMadeValues, Classifications) {
  const struct {
    const char* text;
    int type;
  } cases[] = {
      {"LC", 1},        {"LC,GN", 1},      {"LC,GN,BO", 1}, {"LC,AC", 2},    {" LC , AC , BO ", 3}, {"lc,ac,bo", 3},
      {"LC,TE", 4},     {"LC,TE,DE", 5},   {"LC,AC,XX", 0}, {"LC,TE,BO", 0}, {"LC,XX", 0},          {"AC", 6},
      {"AC,,IN", 6},    {"AC,RM", 7},      {"AC,IN", 8},    {"AC,IL", 9},    {"AC,ST", 10},         {"AC,XX", 0},
      {"AC,RM,XX", 7},  {"LC,AC,BO,ZZ", 3}, {"XX", 0},      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseEventClassification(QString::fromLatin1(c.text)), c.type) << c.text;
}

// Codes are accepted per key: ED is known under General and refused under Characteristics. An
// empty code ends the list, so "ED,,RE" yields 0x4 alone, without the 0x8 that RE gives by itself.
// Some codes, such as DT, are valid but set no flag.
TEST(ReadyMadeValues, FieldCodes) {
  const struct {
    EventFieldKey key;
    const char* text;
    bool accepted;
    int32_t flags;
    const char* party2;
  } cases[] = {
      {EventFieldKey::General, "DT,LO,CO", true, 0, ""},
      {EventFieldKey::General, "ED,,RE", true, 0x4, ""},
      {EventFieldKey::General, "re", true, 0x8, ""},
      {EventFieldKey::General, "2P", true, 0x80000, "2nd Party"},
      {EventFieldKey::General, "2p=Buyer", true, 0x80000, "Buyer"},
      {EventFieldKey::General, "2P=", true, 0x80000, "2nd Party"},
      {EventFieldKey::General, "2P=A label longer than fifteen", true, 0x80000, "A label longer"},
      {EventFieldKey::General, "DT,XX", false, 0, ""},
      {EventFieldKey::Characteristics, "WT", true, 0x100000, ""},
      {EventFieldKey::Characteristics, "ED", false, 0, ""},
      {EventFieldKey::Medication, "SM,RA,FM,DM,LN", true, 0, ""},
      {EventFieldKey::Medication, "DL", true, 0x420, ""},
      {EventFieldKey::Medication, "MN,DU,CT,AB,NP", true, 0xE820, ""},
      {EventFieldKey::Treatment, "SY,DI,TR", true, 0x70000, ""},
      {EventFieldKey::Treatment, "SY,MN", false, 0, ""},
  };
  for (const auto& c : cases) {
    int32_t flags = 0;
    QString party2;
    EXPECT_EQ(AddEventFieldCodes(c.key, QString::fromLatin1(c.text), &flags, &party2), c.accepted) << c.text;
    // After a refusal the flags and label are left unchecked, so callers should not count on what
    // they hold then.
    if (!c.accepted) continue;
    EXPECT_EQ(flags, c.flags) << c.text;
    EXPECT_EQ(party2, QString::fromLatin1(c.party2)) << c.text;
  }
}

// List words match in any case but only as a whole, so "ROUTE" gives 0, the answer for an unknown
// word. A section that names several species is filed under the first, with outer spaces removed
// and inner ones kept.
TEST(ReadyMadeValues, ListWordsAndSpecies) {
  EXPECT_EQ(ListTypeOfWord(QStringLiteral("roa")), 1);
  EXPECT_EQ(ListTypeOfWord(QStringLiteral("FORM")), 2);
  EXPECT_EQ(ListTypeOfWord(QStringLiteral("Dm")), 3);
  EXPECT_EQ(ListTypeOfWord(QStringLiteral("DL")), 4);
  EXPECT_EQ(ListTypeOfWord(QStringLiteral("units")), 5);
  EXPECT_EQ(ListTypeOfWord(QStringLiteral("DIM")), 6);
  EXPECT_EQ(ListTypeOfWord(QStringLiteral("")), 0);
  EXPECT_EQ(ListTypeOfWord(QStringLiteral("ROUTE")), 0);
  EXPECT_EQ(SpeciesOfSection(QStringLiteral("Cattle,Goat")), QStringLiteral("Cattle"));
  EXPECT_EQ(SpeciesOfSection(QStringLiteral(" Guinea Fowl ")), QStringLiteral("Guinea Fowl"));
  EXPECT_EQ(SpeciesOfSection(QStringLiteral("*")), QStringLiteral("*"));
}

TEST_F(ReadyMadeDataTest, EventTypeSectionsAddBornRulesAndRejectWhatTheirClassForbids) {
  WriteFile(QStringLiteral("EVENT_0000.INI"),
            "[00001]\nSPECIES=*\nNAME=Born\nCLASSIFICATION=LC,AC,BO\nSHARED=Y\n"
            "[00002]\nSPECIES=*\nNAME=Bought\nCLASSIFICATION=LC,AC\nMEDICATION=MN\n"
            "[00003]\nSPECIES=*\nNAME=Wormed\nCLASSIFICATION=AC,RM\nGENERAL=DT,2P=Vet\nMEDICATION=MN,DU\nSHARED=yes\n"
            "[00004]\nSPECIES=*\nNAME=Odd\nCLASSIFICATION=AC\nGENERAL=DT,XX\n"
            "[00005]\nSPECIES=*\nNAME=Nothing\n");
  const PredefinedDataFile file{QStringLiteral("EVENT")};
  EventTypeRecord record{};
  ASSERT_TRUE(ReadPredefinedEventType(file, 1, &record));
  EXPECT_EQ(QString::fromUtf16(record.NAME), QStringLiteral("Born"));
  EXPECT_EQ(record.TYPE, 3);
  // The section asks for no such field: 0x100000, the flag of code WT above, comes with type 3
  // itself. SHARED=Y leaves no flag here, while the same wish in section 3 sets 0x40000000.
  EXPECT_EQ(record.FLAGS, 0x100000);
  // Type 2 does not allow a MEDICATION key, and one forbidden key refuses the whole section
  // instead of just being dropped.
  EXPECT_FALSE(ReadPredefinedEventType(file, 2, &record));
  ASSERT_TRUE(ReadPredefinedEventType(file, 3, &record));
  EXPECT_EQ(record.TYPE, 7);
  // Shared, second party, and MN with DU. The record still held section 1's result before this
  // call, so the exact match also shows that its 0x100000 is not carried over.
  EXPECT_EQ(record.FLAGS, 0x40000000 | 0x80000 | 0x820);
  EXPECT_EQ(QString::fromUtf16(record.PARTY2), QStringLiteral("Vet"));
  // Section 4 fails on the unknown code XX although DT before it is valid; section 5 fails because
  // a missing classification gives type 0.
  EXPECT_FALSE(ReadPredefinedEventType(file, 4, &record));
  EXPECT_FALSE(ReadPredefinedEventType(file, 5, &record));
}

TEST_F(ReadyMadeDataTest, SpeciesLookupReadsTheFirstMatchingSectionAndItsReminderChain) {
  WriteFile(QStringLiteral("SPECIE_0000.INI"),
            "[00001]\nNAME=Goat\nDESCRIPTION=Dairy goats\nDAM=Doe\nSIRE=Buck\nGESTATION=145,150,155\n"
            "HEAT=18,21,24\nMILKING=yes\nEGGS=true\nBrdRem1Days=30\nBrdRem1Label=Vaccinate\n"
            "BrdRem2Days=400\nBrdRem2Label=Too late\nBrdRem3Days=10\nBrdRem3Label=Never read\n"
            "[00002]\nNAME=Mule\nDAM=Mare\nDAMSPECIE=Horse\nSIRESPECIE=mule\nGESTATION=150,152\nHEAT=18,21,24\n"
            "BrdRem1Days=-1\nBrdRem1Label=Not applicable\n"
            "[00003]\nNAME=Hen\nGESTATION=20,21,22\nBrdRem1Days=-1\nBrdRem1Label=Not applicable\n"
            "BrdRem2Days=0\nBrdRem2Label=Ends here\nEGGS=Y\n"
            "[00004]\nNAME=goat\nDESCRIPTION=Second goat\n");
  // Names match in any case, and the first section that matches wins: the later "goat" with
  // another description must not show up.
  const SpecieRecord goat = Lookup(u"GOAT");
  EXPECT_EQ(QString::fromUtf16(goat.NAME), QStringLiteral("Goat"));
  EXPECT_EQ(QString::fromUtf16(goat.DESCRIPTION), QStringLiteral("Dairy goats"));
  EXPECT_EQ(QString::fromUtf16(goat.DAM_LABEL), QStringLiteral("Doe"));
  EXPECT_EQ(goat.GESTATION, 145150155);
  EXPECT_EQ(goat.HEAT, 18021024);
  // Only MILKING counts here, as "true" is not a yes value; the hen below shows 0x2 for EGGS=Y.
  EXPECT_EQ(goat.OPTIONS, 0x1);
  EXPECT_EQ(goat.BRDREM1D, 30);
  EXPECT_EQ(QString::fromUtf16(goat.BRDREM1L), QStringLiteral("Vaccinate"));
  // 400 days is out of range and reads as 0, which ends the chain. The third reminder is therefore
  // not taken, although its 10 days would be valid by themselves.
  EXPECT_EQ(goat.BRDREM2D, 0);
  EXPECT_EQ(goat.BRDREM3D, 0);
  EXPECT_EQ(goat.AFID_SPE, 0);

  // A triple of two parts: no heat and no reminders are read; the own name is no dam species.
  SpecieRecord mule{};
  QString dam, sire;
  ASSERT_EQ(LookupPredefinedSpecie(u"Mule", &mule, &dam, &sire), 1);
  EXPECT_EQ(mule.GESTATION, 0);
  EXPECT_EQ(mule.HEAT, 0);
  // The file gives -1 here, which would show as 0xFFFF had it been read. The 0 proves that reading
  // stopped at the gestation value.
  EXPECT_EQ(mule.BRDREM1D, 0);
  EXPECT_EQ(dam, QStringLiteral("Horse"));
  // "mule" is the species' own name in another case, so it is reported as empty, while "Horse" is
  // passed on.
  EXPECT_EQ(sire, QString());

  const SpecieRecord hen = Lookup(u"Hen");
  EXPECT_EQ(uint16_t(hen.BRDREM1D), 0xFFFF);
  EXPECT_EQ(hen.BRDREM2D, 0);
  EXPECT_EQ(hen.OPTIONS, 0x2);

  const SpecieRecord none = Lookup(u"Llama", 0);
  EXPECT_EQ(none.NAME[0], 0);
}

// Sections are walked from 1 upwards until a number is missing. With 1, 2 and 4 in the file, D is
// out of reach. In the second file B is out of reach too, because "[1]" is not written with five
// digits and so does not count as the first section.
TEST_F(ReadyMadeDataTest, AGapEndsTheSectionsAndAFileWithoutTheFirstOffersNothing) {
  WriteFile(QStringLiteral("SPECIE_0000.INI"), "[00001]\nNAME=A\n[00002]\nNAME=B\n[00004]\nNAME=D\n");
  Lookup(u"B");
  Lookup(u"D", 0);
  WriteFile(QStringLiteral("SPECIE_0000.INI"), "[00002]\nNAME=B\n[1]\nNAME=C\n");
  Lookup(u"B", 0);
  Lookup(u"C", 0);
}

// A section header must equal the number padded to five characters: 2 is "00002", -1 is "-0001",
// and 100000 simply takes six. Other spellings of the same number, such as "[000002]", "[3]" or
// "[+0004]", are not found. Blocks with the same header act as one section in which the first
// occurrence of a key wins, so LATER is found while NAME stays "First".
TEST_F(ReadyMadeDataTest, ValuesAreFoundByTheSectionsNumberWrittenFiveDigitsAndTheKeyInAnyCase) {
  WriteFile(QStringLiteral("SPECIE_0000.INI"),
            "NAME=before any section\n"
            "[ 00001 ]\nname= First \nName=second of the key\nQUOTED=\"  kept  \"\nEQUALS=a=b\nEMPTY=\n=no key\n"
            "CUT=  abcdefgh\n"
            "[000002]\nNAME=six digits\n[3]\nNAME=one digit\n[00002]\nNAME=Two\n"
            "[00001]\nNAME=again\nLATER=from a second block\n"
            "[00000]\nNAME=Zero\n[-0001]\nNAME=Minus one\n[+0004]\nNAME=Plus four\n[0x005]\nNAME=Hex\n"
            "[100000]\nNAME=Six figures\n[0100001]\nNAME=Leading zero\n[ÄBC]\nNAME=Letters\n");
  const PredefinedDataFile file{QStringLiteral("SPECIE")};
  const struct {
    int number;
    const char16_t* key;
    int capacity;
    const char* expected;
  } cases[] = {
      {1, u"NAME", 256, "First"},
      {1, u"nAmE", 256, "First"},
      {1, u"QUOTED", 256, "kept"},
      {1, u"EQUALS", 256, "a=b"},
      {1, u"EMPTY", 256, ""},
      {1, u"MISSING", 256, "(default)"},
      {1, u"LATER", 256, "from a second block"},
      {1, u"", 256, "(default)"},
      {1, u"CUT", 4, "abc"},
      {1, u"CUT", 1, ""},
      {2, u"NAME", 256, "Two"},
      {3, u"NAME", 256, "(default)"},
      {4, u"NAME", 256, "(default)"},
      {5, u"NAME", 256, "(default)"},
      {0, u"NAME", 256, "Zero"},
      {-1, u"NAME", 256, "Minus one"},
      {100000, u"NAME", 256, "Six figures"},
      {100001, u"NAME", 256, "(default)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(file.value(c.number, c.key, c.capacity, QStringLiteral(" (default) ")), QString::fromUtf8(c.expected))
        << c.number << " " << QString::fromUtf16(c.key).toStdString() << " " << c.capacity;
}

TEST_F(ReadyMadeDataTest, TheLanguagesFileFallsBackToEnglishAndAForeignCodeNamesNoPath) {
  WriteFile(QStringLiteral("SPECIE_0000.INI"), "[00001]\nNAME=Cattle\n");
  // No file for 0407 exists in this test's setup yet, so the path falls back to 0000. Once that
  // file is written the next call picks it, which means the choice is made again per call and not
  // remembered.
  SetLanguageCode(u"0407");
  EXPECT_EQ(PredefinedDataPath(QStringLiteral("SPECIE")), app_ + QStringLiteral("Other/SPECIE_0000.INI"));
  Lookup(u"Cattle");
  WriteFile(QStringLiteral("SPECIE_0407.INI"), "[00001]\nNAME=Rind\n");
  EXPECT_EQ(PredefinedDataPath(QStringLiteral("SPECIE")), app_ + QStringLiteral("Other/SPECIE_0407.INI"));
  Lookup(u"Rind");

  // A code that is not four hexadecimal digits never becomes part of a path.
  for (const char16_t* code : {u"../x", u"04 7", u"04g7"}) {
    SetLanguageCode(code);
    EXPECT_EQ(PredefinedDataPath(QStringLiteral("SPECIE")), app_ + QStringLiteral("Other/SPECIE_0000.INI"));
  }
  EXPECT_TRUE(IsLanguageFileCode(QStringLiteral("0c0A")));
  EXPECT_FALSE(IsLanguageFileCode(QStringLiteral("0c0")));
}

TEST_F(ReadyMadeDataTest, HostileFilesOfferNothingOrValuesCutToTheirCapacity) {
  // UTF-16 big-endian is not an encoding the reader knows; bytes that are not UTF-8 neither.
  WriteFile(QStringLiteral("SPECIE_0000.INI"), QByteArray("\xFE\xFF\0[\0" "0\0" "0", 8));
  Lookup(u"Cattle", 0);
  WriteFile(QStringLiteral("SPECIE_0000.INI"), "[00001]\nNAME=Cat\xFF\xFEtle\n");
  Lookup(u"Cattle", 0);
  // One bad byte pair in a value discards the whole file, even though its section header is
  // readable.
  EXPECT_TRUE(PredefinedDataFile{QStringLiteral("SPECIE")}.isEmpty());

  // A ten-megabyte line: the value is cut to its key's capacity and the rest still reads.
  QByteArray huge = "[00001]\nNAME=Yak\nDESCRIPTION=" + QByteArray(10 * 1024 * 1024, 'x') + "\nDAM=Cow\n";
  WriteFile(QStringLiteral("SPECIE_0000.INI"), huge);
  const SpecieRecord yak = Lookup(u"Yak");
  // 255 characters plus the terminating zero fill the field. DAM stands after the huge line, so
  // reading it shows that the cut value does not swallow what follows.
  EXPECT_EQ(QString::fromUtf16(yak.DESCRIPTION).size(), 255);
  EXPECT_EQ(QString::fromUtf16(yak.DAM_LABEL), QStringLiteral("Cow"));

  // A name line of ten megabytes is cut before it is compared.
  WriteFile(QStringLiteral("SPECIE_0000.INI"), "[00001]\nNAME=" + QByteArray(10 * 1024 * 1024, 'y') + "\n");
  const QString longName = QString(255, u'y');
  // The pointer is into longName, which must therefore be a named variable that outlives the call.
  Lookup(reinterpret_cast<const char16_t*>(longName.utf16()));

  // Missing sections and a missing file.
  WriteFile(QStringLiteral("SPECIE_0000.INI"), "; nothing here\n");
  Lookup(u"Cattle", 0);
  QFile::remove(app_ + QStringLiteral("Other/SPECIE_0000.INI"));
  Lookup(u"Cattle", 0);
}

// Checks the data files in the source tree rather than files written by a test. ACRE_SOURCE_DIR
// has to be set, or the path starts at "/data/" and no file is found.
TEST(ReadyMadeShippedFiles, EveryKindIsThereWithoutGapsAndItsValuesRead) {
  const QString folder = QString::fromUtf8(qgetenv("ACRE_SOURCE_DIR")) + QStringLiteral("/data/");
  const struct {
    const char16_t* kind;
    const char16_t* drivingKey;
    // A lower bound, so sections can be added freely. A gap in the numbering ends the count early
    // and shows up as too few sections if it falls below this number.
    int atLeast;
  } kinds[] = {{kSpecieData, u"NAME", 15},         {kBreedData, u"LINK", 100},      {kEventData, u"SPECIES", 30},
               {kIdTypeData, u"SPECIES", 5},       {kNameTypeData, u"SPECIES", 3},  {kListsData, u"NAME", 40},
               {kCategoryData, u"NAME", 10},       {kOnSiteLocationData, u"NAME", 10}, {kOffSiteLocationData, u"NAME", 5}};
  for (const auto& kind : kinds) {
    const QString path = folder + QString::fromUtf16(kind.kind) + QStringLiteral("_0000.INI");
    const PredefinedDataFile file = PredefinedDataFile::FromPath(path);
    ASSERT_FALSE(file.isEmpty()) << path.toStdString();
    int sections = 0;
    while (!file.value(sections + 1, kind.drivingKey, 1000).isEmpty()) ++sections;
    EXPECT_GE(sections, kind.atLeast) << path.toStdString();
    // Every ready-made event type and list entry is one the readers accept.
    for (int n = 1; n <= sections; ++n) {
      // Compares addresses, not text. It works because the table above holds these same constants;
      // a copied literal there would silently skip the check.
      if (kind.kind == kEventData) {
        EventTypeRecord record{};
        EXPECT_TRUE(ReadPredefinedEventType(file, n, &record)) << "event section " << n;
      }
      if (kind.kind == kListsData) {
        EXPECT_NE(ListTypeOfWord(file.value(n, u"TYPE", 256)), 0) << "list section " << n;
      }
    }
  }
  const PredefinedDataFile species = PredefinedDataFile::FromPath(folder + QStringLiteral("SPECIE_0000.INI"));
  for (const char* name : {"Cattle", "Sheep", "Goat", "Pig", "Horse", "Donkey", "Alpaca", "Llama", "Rabbit", "Dog",
                           "Cat", "Chicken", "Duck", "Goose", "Turkey", "Quail"}) {
    bool found = false;
    for (int n = 1; !species.value(n, u"NAME", 256).isEmpty(); ++n) {
      if (species.value(n, u"NAME", 256) != QString::fromLatin1(name)) continue;
      found = true;
      // 0 is what a malformed triple gives, and the species lookup reads neither heat nor
      // reminders after it.
      EXPECT_NE(ParseDayTriple(species.value(n, u"GESTATION", 20)), 0) << name;
      // An egg-laying species has no breeding reminders; the others remind of a pregnancy.
      const bool laysEggs = IsYesValue(species.value(n, u"EGGS", 20, QStringLiteral("N")));
      int16_t days = 0;
      QString label;
      EXPECT_EQ(ReadSpecieReminder(species, n, 1, &days, &label), !laysEggs) << name;
    }
    EXPECT_TRUE(found) << name;
  }
}

}  // namespace
