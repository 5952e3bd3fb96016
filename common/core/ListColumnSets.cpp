/*
 * Holds the default columns of the program's lists and works out the widths a list's columns get.
 * A set is found by list id and sub id together, and rows that share a list id are variants of one
 * base set. BuildListSettingsName turns the same two ids into a name for the list's settings.
 * ComputeListColumnWidths prefers saved widths, a comma list that ParseNumberList reads and
 * FormatNumberList writes, and falls back on the set's own widths.
 */
#include "core/ListColumnSets.h"

#include <algorithm>
#include <initializer_list>

namespace {

// One replacement for Variant. `index` is a position in the set's column array, counted from 0,
// not a column id: in CS2, index 2 replaces column 1342. The whole column is replaced, so values
// that stay as in the base must be given again.
struct ColumnOverride {
  int index;
  ListColumn column;
};

// A set that is another set with a new name and sub id and some columns replaced.
constexpr ListColumnSet Variant(const ListColumnSet& base, const char16_t (&name)[4], int32_t subId,
                                std::initializer_list<ColumnOverride> overrides) {
  // The copy keeps the base's list id, so only the sub id tells the two apart in a search. A later
  // change to a base column reaches the variants that do not replace that column.
  ListColumnSet set = base;
  // Four characters are three letters and the terminator. The array reference in the signature
  // makes a literal of another length fail to compile.
  for (int i = 0; i < 4; ++i) set.name[i] = name[i];
  set.subId = subId;
  for (const ColumnOverride& change : overrides) {
    // An index past the base's last column adds one. It must follow on without a gap, because
    // ListColumnCount stops at the first column id 0. D2E replaces both columns of DT2 and fills
    // indexes 2 and 3 with 1027 and 1028.
    set.columns[change.index] = change.column;
    // Only ever raises the value: D2E goes from 1026 to 1028, while CN1, which replaces column
    // 1090, stays at 1113.
    if (change.column.columnId > set.lastColumnId) set.lastColumnId = change.column.columnId;
  }
  return set;
}

// clang-format off
constexpr ListColumnSet kCN0 = {u"CN0", 0, 1090, 1113,
     {{1090, 10306, u"Name", 150, kAlignLeft},
      {1091, 10700, u"Address Line 1", 150, kAlignLeft},
      {1092, 10701, u"Address Line 2", 150, kAlignLeft},
      {1093, 10372, u"City", 150, kAlignLeft},
      {1094, 10373, u"State", 150, kAlignLeft},
      {1095, 10374, u"Country", 150, kAlignLeft},
      {1096, 10375, u"Postal", 150, kAlignLeft},
      {1097, 10376, u"Telephone", 150, kAlignLeft},
      {1098, 10377, u"Fax", 150, kAlignLeft},
      {1099, 10378, u"Email", 150, kAlignLeft},
      {1100, 10379, u"Internet", 150, kAlignLeft},
      {1101, 10380, u"Note", 150, kAlignLeft},
      {1102, 10702, u"Contact 1 Name", 150, kAlignLeft},
      {1103, 10703, u"Contact 1 Title", 150, kAlignLeft},
      {1104, 10704, u"Contact 1 Telephone", 150, kAlignLeft},
      {1105, 10705, u"Contact 1 Fax", 150, kAlignLeft},
      {1106, 10706, u"Contact 1 Email", 150, kAlignLeft},
      {1107, 10707, u"Contact 1 Comment", 150, kAlignLeft},
      {1108, 10708, u"Contact 2 Name", 150, kAlignLeft},
      {1109, 10709, u"Contact 2 Title", 150, kAlignLeft},
      {1110, 10710, u"Contact 2 Telephone", 150, kAlignLeft},
      {1111, 10711, u"Contact 2 Fax", 150, kAlignLeft},
      {1112, 10712, u"Contact 2 Email", 150, kAlignLeft},
      {1113, 10713, u"Contact 2 Comment", 150, kAlignLeft}}};

// Base of CS2, which widens Name to 220 and gives Email width 0, so the default widths add up to
// 1100 here and to 900 there. Moving a column here means changing the indexes in CS2 as well.
constexpr ListColumnSet kCS1 = {u"CS1", 0, 1340, 1343,
     {{1340, 10483, u"Contact", 180, kAlignLeft},
      {1341, 10306, u"Name", 180, kAlignLeft},
      {1342, 10378, u"Email", 240, kAlignLeft},
      {1343, 10782, u"Other", 500, kAlignLeft}}};

// Base of AN1, AN2 and AN3, which replace only indexes 0 and 1; a change from Specie onwards
// reaches them all. AN1 shows Dam in place of Animals under the same column id 1040, so the id
// alone does not tell the heading.
constexpr ListColumnSet kAN0 = {u"AN0", 0, 1040, 1047,
     {{1040, 10003, u"Animals", 200, kAlignLeft},
      {1041, 10320, u"Gender", 80, kAlignCentre},
      {1042, 10321, u"Specie", 100, kAlignLeft},
      {1043, 10322, u"Breed", 100, kAlignLeft},
      {1044, 10764, u"Active", 60, kAlignLeft},
      {1045, 10323, u"Born", 80, kAlignLeft},
      {1046, 10324, u"Died", 80, kAlignLeft},
      {1047, 10325, u"User Ref.", 200, kAlignLeft}}};

// D2E extends this set, so the ids 1027 and 1028 are taken although the set itself ends at 1026. A
// third column added here would be overwritten in D2E by its index 2.
constexpr ListColumnSet kDT2 = {u"DT2", 0, 1025, 1026,
     {{1025, 10723, u"Field", 160, kAlignLeft},
      {1026, 10724, u"Value", 500, kAlignLeft}}};

// The column "#" has 0 as its second value. That does not end the set, because ListColumnCount
// looks at the column id, 1354. QEF gives Animal and Breed width 0, which takes the default total
// from 1368 to 1068.
constexpr ListColumnSet kQEB = {u"QEB", 0, 1350, 1359,
     {{1350, 10392, u"Animal", 160, kAlignLeft},
      {1351, 10321, u"Specie", 100, kAlignLeft},
      {1352, 10322, u"Breed", 140, kAlignLeft},
      {1353, 10317, u"Date", 148, kAlignLeft},
      {1354, 0, u"#", 40, kAlignCentre},
      {1355, 10947, u"Size", 140, kAlignLeft},
      {1356, 10785, u"Weight", 100, kAlignLeft},
      {1357, 10826, u"Color", 100, kAlignLeft},
      {1358, 10307, u"Location", 140, kAlignLeft},
      {1359, 10336, u"Comment", 300, kAlignLeft}}};

// BreedingVariant reaches into this list by position: indexes 1 to 6 are 1st Heat to Next Heat,
// and 13 to 17 are the reminders. Adding, removing or moving a column before index 18 means
// adjusting those numbers. The reminders start at width 0, so a variant only has to widen the ones
// it shows.
constexpr ListColumnSet kBC1 = {u"BC1", 0, 1280, 1299,
     {{1280, 10306, u"Name", 160, kAlignLeft},
      {1281, 10889, u"1st Heat", 92, kAlignLeft},
      {1282, 10890, u"2nd Heat", 92, kAlignLeft},
      {1283, 10891, u"3rd Heat", 92, kAlignLeft},
      {1284, 10892, u"4th Heat", 92, kAlignLeft},
      {1285, 10893, u"5th Heat", 92, kAlignLeft},
      {1286, 10894, u"Next Heat", 240, kAlignLeft},
      {1287, 10895, u"Pregnant", 100, kAlignLeft},
      {1288, 10316, u"Type", 100, kAlignLeft},
      {1289, 10902, u"Date 1", 100, kAlignLeft},
      {1290, 10903, u"Date 2", 100, kAlignLeft},
      {1291, 10804, u"Conception", 100, kAlignLeft},
      {1292, 10508, u"Sire", 100, kAlignLeft},
      {1293, 10905, u"Breeding Reminder 1", 0, kAlignLeft},
      {1294, 10907, u"Breeding Reminder 2", 0, kAlignLeft},
      {1295, 10909, u"Breeding Reminder 3", 0, kAlignLeft},
      {1296, 10911, u"Breeding Reminder 4", 0, kAlignLeft},
      {1297, 10913, u"Breeding Reminder 5", 0, kAlignLeft},
      {1298, 10898, u"Due Date", 240, kAlignLeft},
      {1299, 10899, u"Notes", 300, kAlignLeft}}};

// The first column has width 0 here, and only RM9 opens it, with 150. RM2, RM3 and RM4 make the
// same change, Type at width 0, yet have names and sub ids of their own, so each gets a separate
// settings name.
constexpr ListColumnSet kRM0 = {u"RM0", 0, 1270, 1277,
     {{1270, 10398, u"Acrefield", 0, kAlignLeft},
      {1271, 10316, u"Type", 180, kAlignLeft},
      {1272, 10392, u"Animal", 100, kAlignLeft},
      {1273, 10317, u"Date", 180, kAlignLeft},
      {1274, 11611, u"Status", 100, kAlignCentre},
      {1275, 11567, u"Task", 220, kAlignLeft},
      {1276, 11568, u"Pre-Notify", 100, kAlignLeft},
      {1277, 11571, u"Result", 220, kAlignLeft}}};

// clang-format on

// The breeding sets: the first set with the heat columns hidden or not and the first
// `reminders` of its five reminder columns shown.
constexpr ListColumnSet BreedingVariant(const char16_t (&name)[4], int32_t subId, bool hideHeat, int reminders) {
  // The empty override list leaves BC1 under a new name and sub id. In the table the sub id is the
  // number of reminders, plus 6 when the heat columns are hidden: BCA has 4 reminders and no heat
  // columns, hence 10.
  ListColumnSet set = Variant(kBC1, name, subId, {});
  // Width 0 hides a column but leaves it in the set, so the breeding sets all keep the same 20
  // columns at the same positions. The widths taken out here add up to 700.
  if (hideHeat)
    for (int i = 1; i <= 6; ++i) set.columns[i].width = 0;
  // For BC6, with 2 reminders, indexes 13 and 14 get 170 and 15 to 17 stay at 0. `reminders` must
  // stay within 0 to 5, as index 18 is Due Date.
  for (int i = 0; i < reminders; ++i) set.columns[13 + i].width = 170;
  return set;
}

}  // namespace

// clang-format off
const ListColumnSet ListColumnTable[] = {
    {u"CFU", 0, 1120, 1125,
     {{1120, 10751, u"Version", 90, kAlignLeft},
      {1121, 10310, u"Basic", 80, kAlignCentre},
      {1122, 10311, u"Advanced", 100, kAlignCentre},
      {1123, 10752, u"Desktop", 0, kAlignCentre},
      {1124, 10753, u"Device", 0, kAlignCentre},
      {1125, 10308, u"Description", 800, kAlignLeft}}},
    kCN0,
    Variant(kCN0, u"CN1", 1, {{0, {1090, 10755, u"2nd Party", 150, kAlignLeft}}}),
    Variant(kCN0, u"CN2", 2, {{0, {1090, 10843, u"Milker", 150, kAlignLeft}}}),
    kCS1,
    Variant(kCS1, u"CS2", 1, {{1, {1341, 10306, u"Name", 220, kAlignLeft}}, {2, {1342, 10378, u"Email", 0, kAlignLeft}}}),
    {u"MED", 0, 1080, 1086,
     {{1080, 10366, u"Brand Name", 150, kAlignLeft},
      {1081, 10367, u"Generic Name", 150, kAlignLeft},
      {1082, 10308, u"Description", 150, kAlignLeft},
      {1083, 10368, u"Manufacturer", 150, kAlignLeft},
      {1084, 10369, u"Warnings", 150, kAlignLeft},
      {1085, 10370, u"Dosages", 150, kAlignLeft},
      {1086, 10336, u"Comment", 150, kAlignLeft}}},
    {u"L01", 0, 1070, 1070,
     {{1070, 11551, u"Route of Administration", kWidthRestLessScrollBar, kAlignLeft}}},
    {u"L02", 0, 1071, 1071,
     {{1071, 11552, u"Form of Medication", kWidthRestLessScrollBar, kAlignLeft}}},
    {u"L03", 0, 1072, 1072,
     {{1072, 11553, u"Delivery Method", kWidthRestLessScrollBar, kAlignLeft}}},
    {u"L04", 0, 1073, 1073,
     {{1073, 11554, u"Delivery Location", kWidthRestLessScrollBar, kAlignLeft}}},
    {u"L05", 0, 1074, 1074,
     {{1074, 11557, u"Units", kWidthRestLessScrollBar, kAlignLeft}}},
    {u"L06", 0, 1075, 1075,
     {{1075, 10830, u"Dimensions", kWidthRestLessScrollBar, kAlignLeft}}},
    {u"CAT", 0, 1015, 1016,
     {{1015, 10001, u"Categories", 250, kAlignLeft},
      {1016, 10308, u"Description", 500, kAlignLeft}}},
    {u"LOC", 0, 1000, 1002,
     {{1000, 10002, u"Locations", 250, kAlignLeft},
      {1001, 10385, u"Off-Site", 80, kAlignLeft},
      {1002, 10308, u"Description", 500, kAlignLeft}}},
    {u"LST", 0, 1010, 1011,
     {{1010, 10306, u"Name", 250, kAlignLeft},
      {1011, 10316, u"Type", kWidthRestLessScrollBar, kAlignLeft}}},
    {u"SPE", 0, 1240, 1263,
     {{1240, 10005, u"Species", 150, kAlignLeft},
      {1241, 10308, u"Description", 300, kAlignLeft},
      {1242, 10718, u"Dam Label", 150, kAlignLeft},
      {1243, 10719, u"Sire Label", 150, kAlignLeft},
      {1244, 10720, u"Dam Species", 150, kAlignLeft},
      {1245, 10721, u"Sire Species", 150, kAlignLeft},
      {1246, 10885, u"Gest.Min.", 94, kAlignCentre},
      {1247, 10886, u"Gest.Avg.", 94, kAlignCentre},
      {1248, 10887, u"Gest.Max.", 94, kAlignCentre},
      {1249, 10881, u"Heat Min.", 94, kAlignCentre},
      {1250, 10882, u"Heat Avg.", 94, kAlignCentre},
      {1251, 10883, u"Heat Max.", 94, kAlignCentre},
      {1252, 10905, u"Breeding Reminder 1", 170, kAlignLeft},
      {1253, 10906, u"Rem 1 Days", 110, kAlignLeft},
      {1254, 10907, u"Breeding Reminder 2", 170, kAlignLeft},
      {1255, 10908, u"Rem 2 Days", 110, kAlignLeft},
      {1256, 10909, u"Breeding Reminder 3", 170, kAlignLeft},
      {1257, 10910, u"Rem 3 Days", 110, kAlignLeft},
      {1258, 10911, u"Breeding Reminder 4", 170, kAlignLeft},
      {1259, 10912, u"Rem 4 Days", 110, kAlignLeft},
      {1260, 10913, u"Breeding Reminder 5", 170, kAlignLeft},
      {1261, 10914, u"Rem 5 Days", 110, kAlignLeft},
      {1262, 10024, u"Milking", 64, kAlignCentre},
      {1263, 10027, u"Eggs", 64, kAlignCentre}}},
    {u"BRE", 0, 1130, 1143,
     {{1130, 10006, u"Breeds", 200, kAlignLeft},
      {1131, 10308, u"Description", 238, kAlignLeft},
      {1132, 10005, u"Species", 120, kAlignLeft},
      {1133, 10885, u"Gest.Min.", 94, kAlignCentre},
      {1134, 10886, u"Gest.Avg.", 94, kAlignCentre},
      {1135, 10887, u"Gest.Max.", 94, kAlignCentre},
      {1136, 10881, u"Heat Min.", 94, kAlignCentre},
      {1137, 10882, u"Heat Avg.", 94, kAlignCentre},
      {1138, 10883, u"Heat Max.", 94, kAlignCentre},
      {1139, 10906, u"Rem 1 Days", 110, kAlignLeft},
      {1140, 10908, u"Rem 2 Days", 110, kAlignLeft},
      {1141, 10910, u"Rem 3 Days", 110, kAlignLeft},
      {1142, 10912, u"Rem 4 Days", 110, kAlignLeft},
      {1143, 10914, u"Rem 5 Days", 110, kAlignLeft}}},
    {u"EML", 0, 1330, 1334,
     {{1330, 10944, u"To", 200, kAlignLeft},
      {1331, 10941, u"Subject", 300, kAlignLeft},
      {1332, 10766, u"Created", 130, kAlignLeft},
      {1333, 10945, u"Message", 800, kAlignLeft},
      {1334, 10943, u"From", 250, kAlignLeft}}},
    {u"INC", 0, 1370, 1373,
     {{1370, 11679, u"Method", 200, kAlignLeft},
      {1371, 11782, u"Start Date", 80, kAlignLeft},
      {1372, 10002, u"Location", 100, kAlignLeft},
      {1373, 10336, u"Comment", 400, kAlignLeft}}},
    kAN0,
    Variant(kAN0, u"AN1", 1, {{0, {1040, 11507, u"Dam", 180, kAlignLeft}}, {1, {1041, 10320, u"Gender", 0, kAlignCentre}}}),
    Variant(kAN0, u"AN2", 2, {{0, {1040, 11506, u"Offspring", 200, kAlignLeft}}}),
    Variant(kAN0, u"AN3", 3, {{1, {1041, 10320, u"Gender", 0, kAlignCentre}}}),
    {u"DET", 0, 1020, 1023,
     {{1020, 0, u"", 34, kAlignLeft},
      {1021, 10316, u"Type", 134, kAlignLeft},
      {1022, 10317, u"Date", 100, kAlignLeft},
      {1023, 10821, u"Details", 150, kAlignLeft}}},
    kDT2,
    Variant(kDT2, u"D2M", 1, {{0, {1025, 10317, u"Date", 160, kAlignLeft}}, {1, {1026, 10781, u"Quantity", 500, kAlignLeft}}}),
    Variant(kDT2, u"D2E", 2, {{0, {1025, 10317, u"Date", 160, kAlignLeft}}, {1, {1026, 10781, u"Quantity", 100, kAlignLeft}}, {2, {1027, 10947, u"Size", 160, kAlignLeft}}, {3, {1028, 10785, u"Weight", 200, kAlignLeft}}}),
    {u"LCL", 0, 1030, 1031,
     {{1030, 10314, u"Language", 300, kAlignLeft},
      {1031, 10315, u"Country", kWidthRest, kAlignLeft}}},
    {u"OPT", 0, 1050, 1051,
     {{1050, 10308, u"Description", 650, kAlignLeft},
      {1051, 10331, u"Action", kWidthRestLessScrollBar, kAlignLeft}}},
    {u"ETY", 0, 1060, 1064,
     {{1060, 10337, u"Event Type", 300, kAlignLeft},
      {1061, 10338, u"Class. Category", 150, kAlignLeft},
      {1062, 10340, u"Classification", 200, kAlignLeft},
      {1063, 10307, u"Location", 200, kAlignLeft},
      {1064, 10418, u"Shared Event", 100, kAlignCentre}}},
    {u"WEI", 0, 1300, 1302,
     {{1300, 10317, u"Date", 100, kAlignLeft},
      {1301, 10337, u"Event Type", 150, kAlignLeft},
      {1302, 10785, u"Weight", kWidthRestLessScrollBar, kAlignLeft}}},
    {u"IDT", 0, 1150, 1151,
     {{1150, 10793, u"Identifier Type", 650, kAlignLeft},
      {1151, 10448, u"Shared ID", 100, kAlignCentre}}},
    {u"IDV", 0, 1160, 1162,
     {{1160, 10793, u"Identifier Type", 120, kAlignLeft},
      {1161, 10724, u"Value", 300, kAlignLeft},
      {1162, 10336, u"Comment", 650, kAlignLeft}}},
    {u"RES", 0, 1170, 1171,
     {{1170, 10823, u"Backup Time", 180, kAlignLeft},
      {1171, 10308, u"Description", 2000, kAlignLeft}}},
    {u"NMT", 0, 1190, 1191,
     {{1190, 10824, u"Name Type", 630, kAlignLeft},
      {1191, 10457, u"Shared Name", 120, kAlignCentre}}},
    {u"NMV", 0, 1180, 1181,
     {{1180, 10824, u"Name Type", 120, kAlignLeft},
      {1181, 10724, u"Value", 650, kAlignLeft}}},
    {u"MMO", 0, 1200, 1204,
     {{1200, 0, u"*", 20, kAlignCentre},
      {1201, 10316, u"Type", 90, kAlignLeft},
      {1202, 10317, u"Date", 90, kAlignLeft},
      {1203, 10307, u"Location", 120, kAlignLeft},
      {1204, 10336, u"Comment", 650, kAlignLeft}}},
    {u"CUR", 0, 1390, 1396,
     {{1390, 11635, u"Code", 70, kAlignLeft},
      {1391, 10308, u"Description", 210, kAlignLeft},
      {1392, 10309, u"Default", 76, kAlignCentre},
      {1393, 11787, u"Symbol", 80, kAlignLeft},
      {1394, 11801, u"Trails", 80, kAlignLeft},
      {1395, 11788, u"Exchange Rate", 130, kAlignRight},
      {1396, 11789, u"Exchange Date", 130, kAlignLeft}}},
    {u"FNA", 0, 1400, 1404,
     {{1400, 10306, u"Name", 200, kAlignLeft},
      {1401, 11522, u"Number", 120, kAlignLeft},
      {1402, 10316, u"Type", 100, kAlignLeft},
      {1403, 11531, u"Comments", 210, kAlignLeft},
      {1404, 11526, u"Balance", 120, kAlignLeft}}},
    {u"FNC", 0, 1410, 1413,
     {{1410, 10306, u"Name", 200, kAlignLeft},
      {1411, 10308, u"Description", 400, kAlignLeft},
      {1412, 10316, u"Type", 100, kAlignLeft},
      {1413, 10330, u"Options", 120, kAlignLeft}}},
    {u"FIN", 0, 1420, 1427,
     {{1420, 10494, u"Account", 100, kAlignLeft},
      {1421, 10334, u"Category", 100, kAlignLeft},
      {1422, 10316, u"Type", 80, kAlignLeft},
      {1423, 11522, u"Number", 90, kAlignLeft},
      {1424, 10317, u"Date", 100, kAlignLeft},
      {1425, 10870, u"Amount", 120, kAlignLeft},
      {1426, 11536, u"Payee/Payer", 120, kAlignLeft},
      {1427, 11525, u"Memo", 120, kAlignLeft}}},
    {u"MET", 0, 1210, 1211,
     {{1210, 10308, u"Description", 200, kAlignLeft},
      {1211, 10724, u"Value", 650, kAlignLeft}}},
    {u"USG", 0, 1220, 1224,
     {{1220, 10392, u"Animal", 200, kAlignLeft},
      {1221, 0, u"", 34, kAlignLeft},
      {1222, 10316, u"Type", 200, kAlignLeft},
      {1223, 10317, u"Date", 100, kAlignLeft},
      {1224, 10821, u"Details", kWidthRestLessScrollBar, kAlignLeft}}},
    {u"QEV", 0, 1360, 1368,
     {{1360, 10392, u"Animal", 160, kAlignLeft},
      {1361, 10321, u"Specie", 100, kAlignLeft},
      {1362, 10391, u"Event", 148, kAlignLeft},
      {1363, 10317, u"Date", 120, kAlignLeft},
      {1364, 10335, u"End Date", 120, kAlignLeft},
      {1365, 10307, u"Location", 140, kAlignLeft},
      {1366, 10336, u"Comment", 200, kAlignLeft},
      {1367, 10148, u"Modified", 160, kAlignLeft},
      {1368, 10012, u"Contacts", 300, kAlignLeft}}},
    {u"QFN", 0, 1430, 1439,
     {{1430, 10392, u"Animal", 160, kAlignLeft},
      {1431, 11537, u"Association", 100, kAlignLeft},
      {1432, 10494, u"Account", 100, kAlignLeft},
      {1433, 10334, u"Category", 100, kAlignLeft},
      {1434, 10316, u"Type", 80, kAlignLeft},
      {1435, 11522, u"Number", 90, kAlignLeft},
      {1436, 10317, u"Date", 100, kAlignLeft},
      {1437, 10870, u"Amount", 120, kAlignLeft},
      {1438, 11536, u"Payee/Payer", 120, kAlignLeft},
      {1439, 11525, u"Memo", 120, kAlignLeft}}},
    {u"QMK", 0, 1230, 1236,
     {{1230, 10392, u"Animal", 160, kAlignLeft},
      {1231, 10321, u"Specie", 100, kAlignLeft},
      {1232, 10322, u"Breed", 140, kAlignLeft},
      {1233, 10317, u"Date", 140, kAlignLeft},
      {1234, 10781, u"Quantity", 100, kAlignLeft},
      {1235, 10307, u"Location", 140, kAlignLeft},
      {1236, 10852, u"How", 100, kAlignLeft}}},
    kQEB,
    Variant(kQEB, u"QEF", 1, {{0, {1350, 10392, u"Animal", 0, kAlignLeft}}, {2, {1352, 10322, u"Breed", 0, kAlignLeft}}}),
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
     {{1310, 11549, u"Medication Name", 180, kAlignLeft},
      {1311, 11629, u"Purchased", 120, kAlignLeft},
      {1312, 11630, u"Expiration", 120, kAlignLeft},
      {1313, 10135, u"Depleted", 90, kAlignLeft},
      {1314, 11552, u"Form of Medication", 150, kAlignLeft},
      {1315, 10358, u"Lot Number", 150, kAlignLeft},
      {1316, 10781, u"Quantity", 150, kAlignLeft},
      {1317, 11574, u"Remaining", 150, kAlignLeft},
      {1318, 10350, u"Source of Medication", 200, kAlignLeft},
      {1319, 11628, u"Cost", 90, kAlignLeft},
      {1320, 10336, u"Comment", 500, kAlignLeft}}},
    {u"ICB", 0, 1380, 1388,
     {{1380, 10393, u"ID", 160, kAlignLeft},
      {1381, 11677, u"Hen", 100, kAlignLeft},
      {1382, 11678, u"Cock", 100, kAlignLeft},
      {1383, 10492, u"Lay Date", 100, kAlignLeft},
      {1384, 10002, u"Location", 100, kAlignLeft},
      {1385, 11611, u"Status", 100, kAlignLeft},
      {1386, 10336, u"Comment", 120, kAlignLeft},
      {1387, 11782, u"Start Date", 100, kAlignLeft},
      {1388, 10335, u"End Date", 300, kAlignLeft}}},
    {u"CLT", 0, 1440, 1443,
     {{1440, 10306, u"Name", 340, kAlignLeft},
      {1441, 11782, u"Start Date", 120, kAlignLeft},
      {1442, 10335, u"End Date", 120, kAlignLeft},
      {1443, 10307, u"Location", kWidthRest, kAlignLeft}}},
    {u"CEV", 0, 1450, 1454,
     {{1450, 10392, u"Animal", 200, kAlignLeft},
      {1451, 10321, u"Specie", 100, kAlignLeft},
      {1452, 10337, u"Event Type", 200, kAlignLeft},
      {1453, 10340, u"Classification", 200, kAlignLeft},
      {1454, 10317, u"Date", 180, kAlignLeft}}},
    kRM0,
    Variant(kRM0, u"RM1", 1, {{1, {1271, 10316, u"Type", 0, kAlignLeft}}, {2, {1272, 10392, u"Animal", 0, kAlignLeft}}}),
    Variant(kRM0, u"RM2", 2, {{1, {1271, 10316, u"Type", 0, kAlignLeft}}}),
    Variant(kRM0, u"RM3", 3, {{1, {1271, 10316, u"Type", 0, kAlignLeft}}}),
    Variant(kRM0, u"RM4", 4, {{1, {1271, 10316, u"Type", 0, kAlignLeft}}}),
    Variant(kRM0, u"RM9", 9, {{0, {1270, 10398, u"Acrefield", 150, kAlignLeft}}, {3, {1273, 10317, u"Date", 120, kAlignLeft}}}),
    {u"", 0, 0, 0, {}},
};
// clang-format on

const ListColumnSet* FindListColumnSet(const ListColumnSet* table, int listId, int subId) {
  if (!table) return nullptr;
  // The row with list id 0 at the table's end stops the search. A table passed in needs such a
  // row, or the loop would read beyond the array, and no real set may use 0.
  for (const ListColumnSet* set = table; set->listId != 0; ++set)
    if (set->listId == listId && set->subId == subId) return set;
  // There is no fallback to sub id 0: list 1270 with sub id 5 gives null, as its rows have 0 to 4
  // and 9.
  return nullptr;
}

// Counts up to the first column id 0, which the slots a table row leaves out provide by
// themselves. A set that fills every slot is stopped by kMaxListColumns, tested first so that
// nothing past the array is read. D2E gives 4.
int ListColumnCount(const ListColumnSet& set) {
  int count = 0;
  while (count < kMaxListColumns && set.columns[count].columnId != 0) ++count;
  return count;
}

// Takes the sub id before the list id, the other way round from FindListColumnSet. Both are int,
// so swapped arguments compile and, with this table, just give an empty name.
void BuildListSettingsName(const ListColumnSet* table, int subId, int listId, char16_t* buffer, int capacity,
                           const char16_t* languageCode) {
  if (!buffer || capacity < 1) return;
  // Emptied before the search, so an unknown list leaves an empty string and not the buffer's old
  // contents.
  buffer[0] = 0;
  const ListColumnSet* set = FindListColumnSet(table, listId, subId);
  if (!set) return;
  std::u16string stem(set->name);
  stem += u'_';
  if (languageCode) stem += languageCode;
  // One place is kept for the terminator, and the check at the top keeps `capacity - 1` from going
  // below 0. "CN1_en" needs a capacity of 7; with 6, min(6, 5) keeps "CN1_e".
  const size_t kept = std::min(stem.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(stem.begin(), kept, buffer);
  buffer[kept] = 0;
}

// Each field between commas gives one number, and an empty or unreadable one counts as 0, so
// positions keep matching the columns: "100,,50" gives 100, 0, 50 and "5," gives 5, 0. Null or
// empty text gives an empty list.
std::vector<int> ParseNumberList(const char16_t* text) {
  std::vector<int> numbers;
  if (!text || !*text) return numbers;
  const char16_t* p = text;
  for (;;) {
    while (*p == u' ') ++p;
    bool negative = false;
    if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
    long long value = 0;
    while (*p >= u'0' && *p <= u'9') {
      // The value stops growing at seven digits, so the cast to int below cannot overflow however
      // long the text is: 123456789 gives 1234567. The remaining digits are still stepped over.
      if (value < 1000000) value = value * 10 + (*p - u'0');
      ++p;
    }
    // Whatever follows the digits is skipped up to the next comma: "12px,7" gives 12 and 7.
    numbers.push_back(static_cast<int>(negative ? -value : value));
    while (*p && *p != u',') ++p;
    if (!*p) break;
    ++p;
  }
  return numbers;
}

// The counterpart of ParseNumberList: {150, 0, 75} becomes "150,0,75", and an empty list becomes
// empty text, which reads back as an empty list. Numbers of up to seven digits come back
// unchanged.
std::u16string FormatNumberList(const std::vector<int>& numbers) {
  std::u16string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i) text += u',';
    for (char c : std::to_string(numbers[i])) text += static_cast<char16_t>(c);
  }
  return text;
}

// Gives one width per column, in the set's order. Non-empty saved text decides alone, and the two
// measurements are then ignored; otherwise the set's widths apply, with the two rest markers
// worked out from `listWidth`.
std::vector<int> ComputeListColumnWidths(const ListColumnSet& set, const char16_t* savedWidths, int listWidth,
                                         int scrollBarWidth) {
  const int count = ListColumnCount(set);
  std::vector<int> widths(count, 0);
  if (savedWidths && *savedWidths) {
    const std::vector<int> saved = ParseNumberList(savedWidths);
    // Negative numbers become 0, surplus numbers are dropped, and columns the text does not reach
    // keep their initial 0: with four columns, "120,-5" gives 120, 0, 0, 0.
    for (int i = 0; i < count && i < static_cast<int>(saved.size()); ++i) widths[i] = std::max(0, saved[i]);
    return widths;
  }
  int fixedSum = 0;
  for (int i = 0; i < count; ++i) {
    const int width = set.columns[i].width;
    // The markers share the field with real widths, so no real width may have either value.
    if (width == kWidthRest || width == kWidthRestLessScrollBar) {
      // fixedSum covers only the columns before this one, and the result is not added to it, so a
      // rest column belongs last, where the table puts it. LCL in a list 800 wide gives 800 - 300
      // - 2 = 498.
      int rest = listWidth - fixedSum - 2;
      if (width == kWidthRestLessScrollBar) rest = listWidth - fixedSum - scrollBarWidth - 4;
      // Earlier columns can use up the list: OPT starts with 650, so a list 600 wide leaves less
      // than 1, and the fallback avoids a zero or negative width.
      widths[i] = rest < 1 ? kRestFallbackWidth : rest;
    } else {
      widths[i] = width;
      fixedSum += width;
    }
  }
  return widths;
}
