/*
 * Holds the column layouts of the program's lists and answers what callers ask of them: which set
 * belongs to a list id and sub id, how many columns it has, the name for its settings and the
 * width of each column. A list with several forms has one base set as a constant, and the other
 * forms are copies with changes, sharing the list id and differing in sub id and name. The table
 * closes with a row of list id 0, which the search relies on. Saved widths arrive as
 * comma-separated text and take precedence over the widths in the set.
 */
#include "core/lists/ListColumnSets.h"
#include "core/texts/TextTable.h"

#include <algorithm>
#include <initializer_list>

namespace {

// One replacement for Variant. The column is swapped whole, so an entry that changes only a width
// still has to repeat the id, text and alignment.
struct ColumnOverride {
  // The position in the set counted from 0, not the column id: in CS2 the 2 stands for column
  // 1342.
  int index;
  // In the table below its id is the list id plus the index, so a replaced column keeps its id and
  // an added one continues the numbering.
  ListColumn column;
};

// A set that is another set with a new name and sub id and some columns replaced.
constexpr ListColumnSet Variant(const ListColumnSet& base, const char16_t (&name)[4], int32_t subId,
                                std::initializer_list<ColumnOverride> overrides) {
  // The copy brings the list id along and nothing here changes it, so FindListColumnSet tells the
  // forms of a list apart by sub id alone.
  ListColumnSet set = base;
  // Four units, the closing zero among them, which BuildListSettingsName needs to find the end of
  // the name.
  for (int i = 0; i < 4; ++i) set.name[i] = name[i];
  // Has to differ from the sub ids of the other sets with this list id, since the search returns
  // the first match.
  set.subId = subId;
  // Applied in order, so of two entries for one index the later stays. An empty list, as
  // BreedingVariant passes, leaves the columns as they were.
  for (const ColumnOverride& change : overrides) {
    // The index may lie just past the base's last column, which adds one: D2E fills 2 and 3 of the
    // two-column DT2 and so has four. A gap would cut off what follows it, because ListColumnCount
    // stops at the first column id of 0.
    set.columns[change.index] = change.column;
    // Raised but not lowered: D2E goes from 1026 to 1028, while a set that replaces only its first
    // column keeps the base's value.
    if (change.column.columnId > set.lastColumnId) set.lastColumnId = change.column.columnId;
  }
  return set;
}

// clang-format off
constexpr ListColumnSet kCN0 = {u"CN0", 0, 1090, 1113,
     {{1090, kTextName, 150, kAlignLeft},
      {1091, kTextAddressLine1, 150, kAlignLeft},
      {1092, kTextAddressLine2, 150, kAlignLeft},
      {1093, kTextCity, 150, kAlignLeft},
      {1094, kTextState, 150, kAlignLeft},
      {1095, kTextCountry, 150, kAlignLeft},
      {1096, kTextPostal, 150, kAlignLeft},
      {1097, kTextTelephone, 150, kAlignLeft},
      {1098, kTextFax, 150, kAlignLeft},
      {1099, kTextEmail, 150, kAlignLeft},
      {1100, kTextInternet, 150, kAlignLeft},
      {1101, kTextNote, 150, kAlignLeft},
      {1102, kTextContact1Name, 150, kAlignLeft},
      {1103, kTextContact1Title, 150, kAlignLeft},
      {1104, kTextContact1Telephone, 150, kAlignLeft},
      {1105, kTextContact1Fax, 150, kAlignLeft},
      {1106, kTextContact1Email, 150, kAlignLeft},
      {1107, kTextContact1Comment, 150, kAlignLeft},
      {1108, kTextContact2Name, 150, kAlignLeft},
      {1109, kTextContact2Title, 150, kAlignLeft},
      {1110, kTextContact2Telephone, 150, kAlignLeft},
      {1111, kTextContact2Fax, 150, kAlignLeft},
      {1112, kTextContact2Email, 150, kAlignLeft},
      {1113, kTextContact2Comment, 150, kAlignLeft}}};

// CS2 is made from this set with a wider second column and the email column at width 0. That
// column stays in its place, so a position in the saved widths means the same column in both sets.
constexpr ListColumnSet kCS1 = {u"CS1", 0, 1340, 1343,
     {{1340, kTextContact, 180, kAlignLeft},
      {1341, kTextName, 180, kAlignLeft},
      {1342, kTextEmail, 240, kAlignLeft},
      {1343, kTextOther, 500, kAlignLeft}}};

// The base of AN1 to AN3: AN1 and AN2 put another heading on the first column, AN1 and AN3 set the
// gender column to width 0.
constexpr ListColumnSet kAN0 = {u"AN0", 0, 1040, 1047,
     {{1040, kTextAnimals, 200, kAlignLeft},
      {1041, kTextGender, 80, kAlignCentre},
      {1042, kTextSpecie, 100, kAlignLeft},
      {1043, kTextBreed, 100, kAlignLeft},
      {1044, kTextActive, 60, kAlignLeft},
      {1045, kTextBorn, 80, kAlignLeft},
      {1046, kTextDied, 80, kAlignLeft},
      {1047, kTextUserRef, 200, kAlignLeft}}};

// D2M keeps two columns under other headings. D2E also narrows the second from 500 to 100 and adds
// two more, of 160 and 200.
constexpr ListColumnSet kDT2 = {u"DT2", 0, 1025, 1026,
     {{1025, kTextField, 160, kAlignLeft},
      {1026, kTextValue, 500, kAlignLeft}}};

// Column 1354 has 0 for its text and carries a literal heading instead. QEF is this set with
// columns 1350 and 1352 at width 0; both still count as columns there.
constexpr ListColumnSet kQEB = {u"QEB", 0, 1350, 1359,
     {{1350, kTextAnimal, 160, kAlignLeft},
      {1351, kTextSpecie, 100, kAlignLeft},
      {1352, kTextBreed, 140, kAlignLeft},
      {1353, kTextDate, 148, kAlignLeft},
      {1354, 0, u"#", 40, kAlignCentre},
      {1355, kTextSize, 140, kAlignLeft},
      {1356, kTextWeight, 100, kAlignLeft},
      {1357, kTextColor, 100, kAlignLeft},
      {1358, kTextLocation, 140, kAlignLeft},
      {1359, kTextComment, 300, kAlignLeft}}};

// BreedingVariant addresses this set by position: 1 to 6 are columns 1281 to 1286, the next heat
// included, and 13 to 17 are the reminders 1293 to 1297. Putting in or taking out a column before
// these means changing the numbers there too. The reminders have width 0 here, so the set as it
// stands shows none.
constexpr ListColumnSet kBC1 = {u"BC1", 0, 1280, 1299,
     {{1280, kTextName, 160, kAlignLeft},
      {1281, kText1stHeat, 92, kAlignLeft},
      {1282, kText2ndHeat, 92, kAlignLeft},
      {1283, kText3rdHeat, 92, kAlignLeft},
      {1284, kText4thHeat, 92, kAlignLeft},
      {1285, kText5thHeat, 92, kAlignLeft},
      {1286, kTextNextHeat, 240, kAlignLeft},
      {1287, kTextPregnant, 100, kAlignLeft},
      {1288, kTextType, 100, kAlignLeft},
      {1289, kTextDate1, 100, kAlignLeft},
      {1290, kTextDate2, 100, kAlignLeft},
      {1291, kTextConception, 100, kAlignLeft},
      {1292, kTextPedigreeSire, 100, kAlignLeft},
      {1293, kTextBreedingReminder1, 0, kAlignLeft},
      {1294, kTextBreedingReminder2, 0, kAlignLeft},
      {1295, kTextBreedingReminder3, 0, kAlignLeft},
      {1296, kTextBreedingReminder4, 0, kAlignLeft},
      {1297, kTextBreedingReminder5, 0, kAlignLeft},
      {1298, kTextDueDate, 240, kAlignLeft},
      {1299, kTextNotes, 300, kAlignLeft}}};

// The first column has width 0 here and in RM1 to RM4; RM9 gives it 150 and takes the date column
// from 180 to 120. RM1 hides type and animal. RM2, RM3 and RM4 hide the type alone and differ from
// each other only in name and sub id.
constexpr ListColumnSet kRM0 = {u"RM0", 0, 1270, 1277,
     {{1270, kTextAcrefield, 0, kAlignLeft},
      {1271, kTextType, 180, kAlignLeft},
      {1272, kTextAnimal, 100, kAlignLeft},
      {1273, kTextDate, 180, kAlignLeft},
      {1274, kTextStatus, 100, kAlignCentre},
      {1275, kTextTask, 220, kAlignLeft},
      {1276, kTextPreNotify, 100, kAlignLeft},
      {1277, kTextResult, 220, kAlignLeft}}};

// clang-format on

// The breeding sets: the first set with the heat columns hidden or not and the first
// `reminders` of its five reminder columns shown.
constexpr ListColumnSet BreedingVariant(const char16_t (&name)[4], int32_t subId, bool hideHeat, int reminders) {
  // Nothing is replaced, as only widths change below; ids, headings and last column id stay those
  // of BC1. In the table the sub id equals the number of reminders while the heat columns are
  // shown, and that number plus 6 when they are hidden: with three reminders BC7 has 3 and BC8 has
  // 9.
  ListColumnSet set = Variant(kBC1, name, subId, {});
  // Covers the next heat at position 6 as well as the five numbered heats. The columns stay in the
  // set at width 0, so the positions after them do not shift.
  if (hideHeat)
    for (int i = 1; i <= 6; ++i) set.columns[i].width = 0;
  // Expects 0 to 5. BC6 passes 2, so positions 13 and 14, ids 1293 and 1294, get 170 and 15 to 17
  // stay at 0; a sixth would land on the due date at 18.
  for (int i = 0; i < reminders; ++i) set.columns[13 + i].width = 170;
  return set;
}

}  // namespace

// clang-format off
const ListColumnSet ListColumnTable[] = {
    {u"CFU", 0, 1120, 1125,
     {{1120, kTextVersion, 90, kAlignLeft},
      {1121, kTextBasic, 80, kAlignCentre},
      {1122, kTextAdvanced, 100, kAlignCentre},
      {1123, kTextDesktop, 0, kAlignCentre},
      {1124, kTextDevice, 0, kAlignCentre},
      {1125, kTextDescription, 800, kAlignLeft}}},
    kCN0,
    Variant(kCN0, u"CN1", 1, {{0, {1090, kText2ndParty, 150, kAlignLeft}}}),
    Variant(kCN0, u"CN2", 2, {{0, {1090, kTextMilker, 150, kAlignLeft}}}),
    kCS1,
    Variant(kCS1, u"CS2", 1, {{1, {1341, kTextName, 220, kAlignLeft}}, {2, {1342, kTextEmail, 0, kAlignLeft}}}),
    {u"MED", 0, 1080, 1086,
     {{1080, kTextBrandName, 150, kAlignLeft},
      {1081, kTextGenericName, 150, kAlignLeft},
      {1082, kTextDescription, 150, kAlignLeft},
      {1083, kTextManufacturer, 150, kAlignLeft},
      {1084, kTextWarnings, 150, kAlignLeft},
      {1085, kTextDosages, 150, kAlignLeft},
      {1086, kTextComment, 150, kAlignLeft}}},
    {u"L01", 0, 1070, 1070,
     {{1070, kTextRouteOfAdministration, kWidthRestLessScrollBar, kAlignLeft}}},
    {u"L02", 0, 1071, 1071,
     {{1071, kTextFormOfMedication, kWidthRestLessScrollBar, kAlignLeft}}},
    {u"L03", 0, 1072, 1072,
     {{1072, kTextDeliveryMethod, kWidthRestLessScrollBar, kAlignLeft}}},
    {u"L04", 0, 1073, 1073,
     {{1073, kTextDeliveryLocation, kWidthRestLessScrollBar, kAlignLeft}}},
    {u"L05", 0, 1074, 1074,
     {{1074, kTextUnits, kWidthRestLessScrollBar, kAlignLeft}}},
    {u"L06", 0, 1075, 1075,
     {{1075, kTextDimensions, kWidthRestLessScrollBar, kAlignLeft}}},
    {u"CAT", 0, 1015, 1016,
     {{1015, kTextCategories, 250, kAlignLeft},
      {1016, kTextDescription, 500, kAlignLeft}}},
    {u"LOC", 0, 1000, 1002,
     {{1000, kTextLocations, 250, kAlignLeft},
      {1001, kTextOffSite, 80, kAlignLeft},
      {1002, kTextDescription, 500, kAlignLeft}}},
    {u"LST", 0, 1010, 1011,
     {{1010, kTextName, 250, kAlignLeft},
      {1011, kTextType, kWidthRestLessScrollBar, kAlignLeft}}},
    {u"SPE", 0, 1240, 1263,
     {{1240, kTextSpecies, 150, kAlignLeft},
      {1241, kTextDescription, 300, kAlignLeft},
      {1242, kTextDamLabel, 150, kAlignLeft},
      {1243, kTextSireLabel, 150, kAlignLeft},
      {1244, kTextDamSpecies, 150, kAlignLeft},
      {1245, kTextSireSpecies, 150, kAlignLeft},
      {1246, kTextGestMin, 94, kAlignCentre},
      {1247, kTextGestAvg, 94, kAlignCentre},
      {1248, kTextGestMax, 94, kAlignCentre},
      {1249, kTextHeatMin, 94, kAlignCentre},
      {1250, kTextHeatAvg, 94, kAlignCentre},
      {1251, kTextHeatMax, 94, kAlignCentre},
      {1252, kTextBreedingReminder1, 170, kAlignLeft},
      {1253, kTextRem1Days, 110, kAlignLeft},
      {1254, kTextBreedingReminder2, 170, kAlignLeft},
      {1255, kTextRem2Days, 110, kAlignLeft},
      {1256, kTextBreedingReminder3, 170, kAlignLeft},
      {1257, kTextRem3Days, 110, kAlignLeft},
      {1258, kTextBreedingReminder4, 170, kAlignLeft},
      {1259, kTextRem4Days, 110, kAlignLeft},
      {1260, kTextBreedingReminder5, 170, kAlignLeft},
      {1261, kTextRem5Days, 110, kAlignLeft},
      {1262, kTextMilking, 64, kAlignCentre},
      {1263, kTextEggs, 64, kAlignCentre}}},
    {u"BRE", 0, 1130, 1143,
     {{1130, kTextBreeds, 200, kAlignLeft},
      {1131, kTextDescription, 238, kAlignLeft},
      {1132, kTextSpecies, 120, kAlignLeft},
      {1133, kTextGestMin, 94, kAlignCentre},
      {1134, kTextGestAvg, 94, kAlignCentre},
      {1135, kTextGestMax, 94, kAlignCentre},
      {1136, kTextHeatMin, 94, kAlignCentre},
      {1137, kTextHeatAvg, 94, kAlignCentre},
      {1138, kTextHeatMax, 94, kAlignCentre},
      {1139, kTextRem1Days, 110, kAlignLeft},
      {1140, kTextRem2Days, 110, kAlignLeft},
      {1141, kTextRem3Days, 110, kAlignLeft},
      {1142, kTextRem4Days, 110, kAlignLeft},
      {1143, kTextRem5Days, 110, kAlignLeft}}},
    {u"EML", 0, 1330, 1334,
     {{1330, kTextTo, 200, kAlignLeft},
      {1331, kTextSubject, 300, kAlignLeft},
      {1332, kTextCreated, 130, kAlignLeft},
      {1333, kTextMessage, 800, kAlignLeft},
      {1334, kTextFrom, 250, kAlignLeft}}},
    {u"INC", 0, 1370, 1373,
     {{1370, kTextMethod, 200, kAlignLeft},
      {1371, kTextStartDate, 80, kAlignLeft},
      {1372, kTextLocation, 100, kAlignLeft},
      {1373, kTextComment, 400, kAlignLeft}}},
    kAN0,
    Variant(kAN0, u"AN1", 1, {{0, {1040, kTextDam, 180, kAlignLeft}}, {1, {1041, kTextGender, 0, kAlignCentre}}}),
    Variant(kAN0, u"AN2", 2, {{0, {1040, kTextOffspring, 200, kAlignLeft}}}),
    Variant(kAN0, u"AN3", 3, {{1, {1041, kTextGender, 0, kAlignCentre}}}),
    {u"DET", 0, 1020, 1023,
     {{1020, 0, u"", 34, kAlignLeft},
      {1021, kTextType, 134, kAlignLeft},
      {1022, kTextDate, 100, kAlignLeft},
      {1023, kTextDetails, 150, kAlignLeft}}},
    kDT2,
    Variant(kDT2, u"D2M", 1, {{0, {1025, kTextDate, 160, kAlignLeft}}, {1, {1026, kTextQuantity, 500, kAlignLeft}}}),
    Variant(kDT2, u"D2E", 2, {{0, {1025, kTextDate, 160, kAlignLeft}}, {1, {1026, kTextQuantity, 100, kAlignLeft}}, {2, {1027, kTextSize, 160, kAlignLeft}}, {3, {1028, kTextWeight, 200, kAlignLeft}}}),
    {u"LCL", 0, 1030, 1031,
     {{1030, kTextLanguage, 300, kAlignLeft},
      {1031, kTextLanguageCountry, kWidthRest, kAlignLeft}}},
    {u"OPT", 0, 1050, 1051,
     {{1050, kTextDescription, 650, kAlignLeft},
      {1051, kTextAction, kWidthRestLessScrollBar, kAlignLeft}}},
    {u"ETY", 0, 1060, 1064,
     {{1060, kTextEventType, 300, kAlignLeft},
      {1061, kTextClassCategory, 150, kAlignLeft},
      {1062, kTextClassification, 200, kAlignLeft},
      {1063, kTextLocation, 200, kAlignLeft},
      {1064, kTextSharedEvent, 100, kAlignCentre}}},
    {u"WEI", 0, 1300, 1302,
     {{1300, kTextDate, 100, kAlignLeft},
      {1301, kTextEventType, 150, kAlignLeft},
      {1302, kTextWeight, kWidthRestLessScrollBar, kAlignLeft}}},
    {u"IDT", 0, 1150, 1151,
     {{1150, kTextIdentifierType, 650, kAlignLeft},
      {1151, kTextSharedID, 100, kAlignCentre}}},
    {u"IDV", 0, 1160, 1162,
     {{1160, kTextIdentifierType, 120, kAlignLeft},
      {1161, kTextValue, 300, kAlignLeft},
      {1162, kTextComment, 650, kAlignLeft}}},
    {u"RES", 0, 1170, 1171,
     {{1170, kTextBackupTime, 180, kAlignLeft},
      {1171, kTextDescription, 2000, kAlignLeft}}},
    {u"NMT", 0, 1190, 1191,
     {{1190, kTextNameType, 630, kAlignLeft},
      {1191, kTextSharedName, 120, kAlignCentre}}},
    {u"NMV", 0, 1180, 1181,
     {{1180, kTextNameType, 120, kAlignLeft},
      {1181, kTextValue, 650, kAlignLeft}}},
    {u"MMO", 0, 1200, 1204,
     {{1200, 0, u"*", 20, kAlignCentre},
      {1201, kTextType, 90, kAlignLeft},
      {1202, kTextDate, 90, kAlignLeft},
      {1203, kTextLocation, 120, kAlignLeft},
      {1204, kTextComment, 650, kAlignLeft}}},
    {u"CUR", 0, 1390, 1396,
     {{1390, kTextCode, 70, kAlignLeft},
      {1391, kTextDescription, 210, kAlignLeft},
      {1392, kTextDefault, 76, kAlignCentre},
      {1393, kTextSymbol, 80, kAlignLeft},
      {1394, kTextTrails, 80, kAlignLeft},
      {1395, kTextExchangeRate, 130, kAlignRight, kAmountCells},
      {1396, kTextExchangeDate, 130, kAlignLeft}}},
    {u"FNA", 0, 1400, 1404,
     {{1400, kTextName, 200, kAlignLeft},
      {1401, kTextNumber, 120, kAlignLeft},
      {1402, kTextType, 100, kAlignLeft},
      {1403, kTextComments, 210, kAlignLeft},
      {1404, kTextBalance, 120, kAlignLeft, kAmountCells}}},
    {u"FNC", 0, 1410, 1413,
     {{1410, kTextName, 200, kAlignLeft},
      {1411, kTextDescription, 400, kAlignLeft},
      {1412, kTextType, 100, kAlignLeft},
      {1413, kTextOptions, 120, kAlignLeft}}},
    {u"FIN", 0, 1420, 1427,
     {{1420, kTextAccount, 100, kAlignLeft},
      {1421, kTextCategory, 100, kAlignLeft},
      {1422, kTextType, 80, kAlignLeft},
      {1423, kTextNumber, 90, kAlignLeft},
      {1424, kTextDate, 100, kAlignLeft},
      {1425, kTextAmount, 120, kAlignLeft, kAmountCells},
      {1426, kTextPayeePayer, 120, kAlignLeft},
      {1427, kTextMemo, 120, kAlignLeft}}},
    {u"MET", 0, 1210, 1211,
     {{1210, kTextDescription, 200, kAlignLeft},
      {1211, kTextValue, 650, kAlignLeft}}},
    {u"USG", 0, 1220, 1224,
     {{1220, kTextAnimal, 200, kAlignLeft},
      {1221, 0, u"", 34, kAlignLeft},
      {1222, kTextType, 200, kAlignLeft},
      {1223, kTextDate, 100, kAlignLeft},
      {1224, kTextDetails, kWidthRestLessScrollBar, kAlignLeft}}},
    {u"QEV", 0, 1360, 1368,
     {{1360, kTextAnimal, 160, kAlignLeft},
      {1361, kTextSpecie, 100, kAlignLeft},
      {1362, kTextEvent, 148, kAlignLeft},
      {1363, kTextDate, 120, kAlignLeft},
      {1364, kTextEndDate, 120, kAlignLeft},
      {1365, kTextLocation, 140, kAlignLeft},
      {1366, kTextComment, 200, kAlignLeft},
      {1367, kTextModified, 160, kAlignLeft},
      {1368, kTextContacts, 300, kAlignLeft}}},
    {u"QFN", 0, 1430, 1439,
     {{1430, kTextAnimal, 160, kAlignLeft},
      {1431, kTextAssociation, 100, kAlignLeft},
      {1432, kTextAccount, 100, kAlignLeft},
      {1433, kTextCategory, 100, kAlignLeft},
      {1434, kTextType, 80, kAlignLeft},
      {1435, kTextNumber, 90, kAlignLeft},
      {1436, kTextDate, 100, kAlignLeft},
      {1437, kTextAmount, 120, kAlignLeft, kAmountCells},
      {1438, kTextPayeePayer, 120, kAlignLeft},
      {1439, kTextMemo, 120, kAlignLeft}}},
    {u"QMK", 0, 1230, 1236,
     {{1230, kTextAnimal, 160, kAlignLeft},
      {1231, kTextSpecie, 100, kAlignLeft},
      {1232, kTextBreed, 140, kAlignLeft},
      {1233, kTextDate, 140, kAlignLeft},
      {1234, kTextQuantity, 100, kAlignLeft},
      {1235, kTextLocation, 140, kAlignLeft},
      {1236, kTextHow, 100, kAlignLeft}}},
    kQEB,
    Variant(kQEB, u"QEF", 1, {{0, {1350, kTextAnimal, 0, kAlignLeft}}, {2, {1352, kTextBreed, 0, kAlignLeft}}}),
    kBC1,
    BreedingVariant(u"BC2", 6, true, 0),
    BreedingVariant(u"BC3", 1, false, 1),
    BreedingVariant(u"BC4", 7, true, 1),
    BreedingVariant(u"BC5", 2, false, 2),
    BreedingVariant(u"BC6", 8, true, 2),
    BreedingVariant(u"BC7", 3, false, 3),
    BreedingVariant(u"BC8", 9, true, 3),
    BreedingVariant(u"BC9", 4, false, 4),
    BreedingVariant(u"BCA", 10, true, 4),
    BreedingVariant(u"BCB", 5, false, 5),
    BreedingVariant(u"BCC", 11, true, 5),
    {u"MIN", 0, 1310, 1320,
     {{1310, kTextMedicationName, 180, kAlignLeft},
      {1311, kTextPurchased, 120, kAlignLeft},
      {1312, kTextExpiration, 120, kAlignLeft},
      {1313, kTextDepleted, 90, kAlignLeft},
      {1314, kTextFormOfMedication, 150, kAlignLeft},
      {1315, kTextLotNumber, 150, kAlignLeft},
      {1316, kTextQuantity, 150, kAlignLeft, kAmountCells},
      {1317, kTextRemaining, 150, kAlignLeft, kAmountCells},
      {1318, kTextSourceOfMedication, 200, kAlignLeft},
      {1319, kTextCost, 90, kAlignLeft, kAmountCells},
      {1320, kTextComment, 500, kAlignLeft}}},
    {u"ICB", 0, 1380, 1388,
     {{1380, kTextID, 160, kAlignLeft},
      {1381, kTextHen, 100, kAlignLeft},
      {1382, kTextCock, 100, kAlignLeft},
      {1383, kTextLayDate, 100, kAlignLeft},
      {1384, kTextLocation, 100, kAlignLeft},
      {1385, kTextStatus, 100, kAlignLeft},
      {1386, kTextComment, 120, kAlignLeft},
      {1387, kTextStartDate, 100, kAlignLeft},
      {1388, kTextEndDate, 300, kAlignLeft}}},
    {u"CLT", 0, 1440, 1443,
     {{1440, kTextName, 340, kAlignLeft},
      {1441, kTextStartDate, 120, kAlignLeft},
      {1442, kTextEndDate, 120, kAlignLeft},
      {1443, kTextLocation, kWidthRest, kAlignLeft}}},
    {u"CEV", 0, 1450, 1454,
     {{1450, kTextAnimal, 200, kAlignLeft},
      {1451, kTextSpecie, 100, kAlignLeft},
      {1452, kTextEventType, 200, kAlignLeft},
      {1453, kTextClassification, 200, kAlignLeft},
      {1454, kTextDate, 180, kAlignLeft}}},
    kRM0,
    Variant(kRM0, u"RM1", 1, {{1, {1271, kTextType, 0, kAlignLeft}}, {2, {1272, kTextAnimal, 0, kAlignLeft}}}),
    Variant(kRM0, u"RM2", 2, {{1, {1271, kTextType, 0, kAlignLeft}}}),
    Variant(kRM0, u"RM3", 3, {{1, {1271, kTextType, 0, kAlignLeft}}}),
    Variant(kRM0, u"RM4", 4, {{1, {1271, kTextType, 0, kAlignLeft}}}),
    Variant(kRM0, u"RM9", 9, {{0, {1270, kTextAcrefield, 150, kAlignLeft}}, {3, {1273, kTextDate, 120, kAlignLeft}}}),
    {u"", 0, 0, 0, {}},
};
// clang-format on

const ListColumnSet* FindListColumnSet(const ListColumnSet* table, int listId, int subId) {
  // No table gives the same answer as a pair that is not in the table.
  if (!table) return nullptr;
  // The length is not passed in, so a table must end in a row with list id 0 or the walk runs past
  // it. Asked for 1090 and 2, it passes CN0 and CN1 and returns CN2, a pointer into the table
  // itself.
  for (const ListColumnSet* set = table; set->listId != 0; ++set)
    if (set->listId == listId && set->subId == subId) return set;
  // There is no fallback to sub id 0: a list id present only with other sub ids is not found
  // either.
  return nullptr;
}

// Counts up to the first column id of 0, which marks the unused places at the end. A set that
// fills the array has no such place, so the limit is checked before the element is read. Columns
// of width 0 count too: RM0 has eight, although its first is not shown.
int ListColumnCount(const ListColumnSet& set) {
  int count = 0;
  while (count < kMaxListColumns && set.columns[count].columnId != 0) ++count;
  return count;
}

// Joins the set's name, an underscore and the language code, cut to fit: CN1 with "en" gives
// "CN1_en", or "CN1_e" with a capacity of 6. The sub id comes before the list id here, the other
// way round than in FindListColumnSet; both are int, so swapped arguments still compile.
void BuildListSettingsName(const ListColumnSet* table, int subId, int listId, char16_t* buffer, int capacity,
                           const char16_t* languageCode) {
  // There must be room for the closing zero at least, and `capacity - 1` must not be negative when
  // it is cast to size_t below.
  if (!buffer || capacity < 1) return;
  // Emptied before the search, so the caller reads an empty name when no set matches.
  buffer[0] = 0;
  const ListColumnSet* set = FindListColumnSet(table, listId, subId);
  if (!set) return;
  std::u16string stem(set->name);
  stem += u'_';
  // With a null code the name ends in the underscore, as in "CN1_".
  if (languageCode) stem += languageCode;
  // The capacity counts char16_t units, not bytes, and one of them is held back for the zero.
  const size_t kept = std::min(stem.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(stem.begin(), kept, buffer);
  buffer[kept] = 0;
}

// Reads one number per comma-separated field, so that positions hold even where a field is blank:
// "150, -20,,7" gives 150, -20, 0 and 7. Null or empty text gives an empty list; other text gives
// at least one number, and a comma at the end adds a 0.
std::vector<int> ParseNumberList(const char16_t* text) {
  std::vector<int> numbers;
  if (!text || !*text) return numbers;
  const char16_t* p = text;
  for (;;) {
    while (*p == u' ') ++p;
    bool negative = false;
    // Takes one sign at most, and the digits have to follow it directly: "- 5" reads as 0.
    if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
    long long value = 0;
    while (*p >= u'0' && *p <= u'9') {
      // Once the value has seven digits, further ones are skipped: "123456789" reads as 1234567.
      // It therefore stays at or below 9999999 and fits the int it is cast to.
      if (value < 1000000) value = value * 10 + (*p - u'0');
      ++p;
    }
    // Added even if no digit was read. What stands between the number and the next comma is then
    // passed over, so "12px,3" gives 12 and 3.
    numbers.push_back(static_cast<int>(negative ? -value : value));
    while (*p && *p != u',') ++p;
    if (!*p) break;
    ++p;
  }
  return numbers;
}

// The counterpart of ParseNumberList: commas without spaces, and empty text for an empty list.
// Numbers of up to seven digits come back unchanged when parsed; longer ones are cut there.
std::u16string FormatNumberList(const std::vector<int>& numbers) {
  std::u16string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i) text += u',';
    // The text of an int holds only digits and perhaps a minus, so each char widens to the same
    // character in UTF-16.
    for (char c : std::to_string(numbers[i])) text += static_cast<char16_t>(c);
  }
  return text;
}

// Gives one width per column in the set's order, hidden columns included. Saved widths replace the
// set's own altogether, so the list and scroll bar sizes matter only when there are none.
std::vector<int> ComputeListColumnWidths(const ListColumnSet& set, const char16_t* savedWidths, int listWidth,
                                         int scrollBarWidth) {
  const int count = ListColumnCount(set);
  std::vector<int> widths(count, 0);
  if (savedWidths && *savedWidths) {
    const std::vector<int> saved = ParseNumberList(savedWidths);
    // Matched by position: a negative number becomes 0, surplus numbers are ignored and columns
    // without one stay at 0. For a set of three, "100,-5" gives 100, 0 and 0.
    for (int i = 0; i < count && i < static_cast<int>(saved.size()); ++i) widths[i] = std::max(0, saved[i]);
    return widths;
  }
  // The sum of the plain widths to the left of the current column. Columns after one that takes
  // the rest are not subtracted from it, so such a column belongs at the end, as it is in the
  // table's sets.
  int fixedSum = 0;
  for (int i = 0; i < count; ++i) {
    const int width = set.columns[i].width;
    if (width == kWidthRest || width == kWidthRestLessScrollBar) {
      // LCL in a list 500 wide: its first column takes 300, which leaves 500 - 300 - 2 = 198 for
      // the second.
      int rest = listWidth - fixedSum - 2;
      // OPT in a list 900 wide with a scroll bar of 17: 900 - 650 - 17 - 4 = 229.
      if (width == kWidthRestLessScrollBar) rest = listWidth - fixedSum - scrollBarWidth - 4;
      // In a list 600 wide the same sum is -71, so the fallback applies instead of a width that is
      // zero or negative.
      widths[i] = rest < 1 ? kRestFallbackWidth : rest;
    } else {
      widths[i] = width;
      fixedSum += width;
    }
  }
  return widths;
}
