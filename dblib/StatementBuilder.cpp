// The statement builder: descriptors, column lists and condition lists become one SQL
// statement in the handle's dialect. Names come from the static descriptors and are
// written as they stand; every value is written as a literal with its quotes doubled.
#include "StatementBuilder.h"

#include "SqlParams.h"
#include "ShapeMemo.h"
#include "SqlText.h"
#include "SqliteApi.h"
#include "TWACMisc.h"

#include <cstring>
#include <vector>

namespace dblib {
namespace {

// Turns a table descriptor, an operation, a column list and a condition list into a shape and a
// list of values, both kept on the connection handle. BuildStatement first asks the handle's memo
// whether the same request already has a known shape; Builder then writes text and values, or
// collects the values alone. Literal text comes later: MakeSqlText weaves the values into the
// shape and passes the pieces through AppendSql into a buffer that grows on demand. Buffer,
// parameters and memo belong to the handle, so building a statement replaces the one before it.
// Column and condition lists end at an entry with ordinal 0.
constexpr int32_t kSqlChunk = 32768;

// Adds one chunk for small needs, otherwise enough whole chunks: capacity 32768 with 40000 needed
// gives 105536 / 32768 = 3 chunks, or 98304 characters. Sizes count characters, not bytes. On
// failure the old buffer, length and capacity stay as they were, so the text already written
// survives.
bool GrowSqlBuffer(ConnectionRecord* rec, int64_t needed) {
  int64_t capacity = rec->sqlCapacity;
  if (needed <= kSqlChunk - 1) capacity += kSqlChunk;
  else capacity = (capacity + needed + kSqlChunk) / kSqlChunk * kSqlChunk;
  if (capacity > INT32_MAX / 2) return false;
  auto* buffer = static_cast<char16_t*>(fnTWACMisc_Alloc(static_cast<size_t>(capacity) * sizeof(char16_t)));
  if (!buffer) return false;
  if (rec->sqlBuffer) {
    // Only sqlLength characters move, without the terminating zero; AppendSql has to write a new
    // one after each growth.
    std::memcpy(buffer, rec->sqlBuffer, static_cast<size_t>(rec->sqlLength) * sizeof(char16_t));
    fnTWACMisc_Free(rec->sqlBuffer);
  }
  rec->sqlBuffer = buffer;
  rec->sqlCapacity = static_cast<int32_t>(capacity);
  return true;
}

bool IsTextType(int type) { return type == 2 || type == 3 || type == 5 || type == 7 || type == 10; }
bool IsDoubleType(int type) { return type == 4 || type == 8 || type == 9; }

std::u16string_view Name(const char16_t* text, size_t capacity) {
  return std::u16string_view(text, BoundedLength(text, capacity));
}
std::u16string_view ColumnName(const ColumnDescriptor& c) { return Name(c.name, std::size(c.name)); }
std::u16string_view SourceTable(const ColumnDescriptor& c) { return Name(c.sourceTable, std::size(c.sourceTable)); }
std::u16string_view Owner(const TableDescriptor& t) { return Name(t.owner, std::size(t.owner)); }

// The names of the SQL-name field: each ended by a zero, the list by an empty name.
template <typename Fn>
void ForEachSqlName(const TableDescriptor& t, Fn fn) {
  const size_t cap = std::size(t.sqlName);
  size_t pos = 0;
  while (pos < cap && t.sqlName[pos]) {
    const std::u16string_view name = Name(t.sqlName + pos, cap - pos);
    fn(name);
    // The step skips the name and its zero. With "A", zero, "BC", zero, zero, the position goes 0,
    // 2, 5 and stops at the empty name. The check against cap also ends the walk when the names
    // fill the whole field.
    pos += name.size() + 1;
  }
}

std::u16string_view FirstSqlName(const TableDescriptor& t) { return Name(t.sqlName, std::size(t.sqlName)); }

template <typename T>
T Load(const void* record, uint32_t offset) {
  T value{};
  // Copying the bytes lets a field lie at any offset in the record, without relying on its
  // alignment.
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
  return value;
}

// Builds one statement's shape (its text with a '?' for every value) and its values;
// with `valuesOnly` (the shape is known) only the values and the completed column list.
// Both go through the same steps, so that the values always match the shape's marks.
class Builder {
 public:
  Builder(ConnectionRecord* rec, SqlParams& params, const char16_t* prefix, const TableDescriptor& table, int op,
          void* record, bool valuesOnly)
      : params_(params), shape_(params.built), dialect_(rec->databaseType), prefix_(prefix ? prefix : u""),
        table_(table), op_(op), record_(static_cast<char*>(record)), valuesOnly_(valuesOnly) {}

  void Build(ColumnBinding* bindings, const WhereCondition* conditions, int o1, int o2, int o3);

 private:
  void Put(std::u16string_view text) {
    if (!valuesOnly_) shape_.text += text;
  }
  // Each value goes through here, so values[i] belongs to marks[i]. The mark is the index of the
  // '?' in the text, which MakeSqlText uses to cut the shape. When only values are wanted the
  // marks are left alone, because the known shape already has them.
  void PutValue(SqlParam param) {
    if (!valuesOnly_) {
      shape_.marks.push_back(static_cast<uint32_t>(shape_.text.size()));
      shape_.text += u'?';
    }
    params_.values.push_back(param);
  }
  SqlParam InArena(SqlParam::Kind kind, bool quoted, std::u16string_view text) {
    // The text is held as offset and length, not as a pointer, because the arena may move its
    // characters when a later value makes it grow.
    SqlParam p{kind, quoted, 0, 0, static_cast<uint32_t>(params_.arena.size()), static_cast<uint32_t>(text.size()),
               nullptr};
    params_.arena.append(text);
    return p;
  }
  void PutText(std::u16string_view text) { PutValue(InArena(SqlParam::kText, true, text)); }
  // A whole number bound as the number it is, into a column that holds whole numbers.
  void PutInteger(int64_t value, bool quoted) { PutValue(SqlParam{SqlParam::kInteger, quoted, value, 0, 0, 0, nullptr}); }
  // A number's text: written in quotes it is bound as that text; otherwise as the number.
  void PutNumber(const NumberText& digits, bool quoted, bool real) {
    if (quoted) {
      PutValue(InArena(SqlParam::kText, true, digits.view()));
      return;
    }
    // In fixed notation the largest double has 309 digits before the point; with a sign, the point
    // and 8 decimals that makes 319 characters, which fit here.
    char ascii[352];
    for (size_t i = 0; i < digits.length; ++i) ascii[i] = static_cast<char>(digits.text[i]);
    if (real) {
      SqlParam p = InArena(SqlParam::kReal, false, digits.view());
      // The bound number is read back from the digits rather than taken from the original double,
      // so a bound value and a literal made from the same arena text stand for the same number.
      std::from_chars(ascii, ascii + digits.length, p.real);
      PutValue(p);
    } else {
      int64_t value = 0;
      std::from_chars(ascii, ascii + digits.length, value);
      PutInteger(value, false);
    }
  }
  void PutQuoted(std::u16string_view name) {
    Put(u"\"");
    Put(name);
    Put(u"\"");
  }
  bool Pg() const { return dialect_ == kDatabasePostgres; }
  void PutOwnerPart();
  // Also used for column names, since both need the same treatment: double quotes on PostgreSQL,
  // bare elsewhere.
  void PutTableName(std::u16string_view name);
  void PutQualified(const ColumnDescriptor& c);
  void PutOperator(uint16_t flags, bool joinVariants);
  void PutRecordValue(const ColumnDescriptor& c);
  void PutConditionValue(const WhereCondition& w, const ColumnDescriptor& c, bool bareNames);
  void PutCondition(const WhereCondition& w, const ColumnDescriptor& c, bool bareNames, bool& groupOpen);
  void PutSqliteJoins(const WhereCondition* conditions);
  void PutWhere(const WhereCondition* conditions);
  void PutSqliteUpdateWhere(const WhereCondition* conditions, const WhereCondition& join);
  void PutFrom();
  void PutHead(const ColumnBinding* list, const WhereCondition* conditions, bool isSelect, bool isAggregate);
  void CompleteBinding(ColumnBinding& b, const ColumnDescriptor& c);

  SqlParams& params_;
  SqlShape& shape_;
  int dialect_;
  std::u16string_view prefix_;
  const TableDescriptor& table_;
  int op_;
  char* record_;
  bool valuesOnly_;
};

void Builder::PutOwnerPart() {
  const std::u16string_view owner = Owner(table_);
  if (owner.empty()) return;
  if (dialect_ == kDatabaseDb2) {
    Put(owner);
    Put(u".");
  } else if (Pg()) {
    PutQuoted(owner);
    Put(u".");
  }
}

void Builder::PutTableName(std::u16string_view name) {
  if (Pg()) PutQuoted(name);
  else Put(name);
}

// The owner is that of table_, even for a column whose source table is a joined one, and it is
// written only when the column names a source table. For owner O, table T and column C the result
// is "O"."T"."C" on Db2 and PostgreSQL, [T].[C] on Access, C on FoxPro and T.C on the rest.
void Builder::PutQualified(const ColumnDescriptor& c) {
  const std::u16string_view s = SourceTable(c), n = ColumnName(c);
  switch (dialect_) {
    case kDatabaseAccess:
      if (!s.empty()) {
        Put(u"[");
        Put(s);
        Put(u"].");
      }
      Put(u"[");
      Put(n);
      Put(u"]");
      return;
    case kDatabaseDb2:
    case kDatabasePostgres:
      if (!s.empty()) {
        if (!Owner(table_).empty()) {
          PutQuoted(Owner(table_));
          Put(u".");
        }
        PutQuoted(s);
        Put(u".");
      }
      PutQuoted(n);
      return;
    case kDatabaseFoxPro:
      Put(n);
      return;
    default:
      if (!s.empty()) {
        Put(s);
        Put(u".");
      }
      Put(n);
  }
}

// The first matching flag wins, so the order of the tests decides when several are set, and a
// condition without a comparison flag becomes an equality. joinVariants allows the *= and =*
// forms; PutHead turns it off because it writes its joins as INNER JOIN ... ON, where a plain
// comparison is needed.
void Builder::PutOperator(uint16_t flags, bool joinVariants) {
  if (flags & kWhereEqual) {
    if (joinVariants && (flags & kWhereOuterJoin)) Put(u" *= ");
    else if (joinVariants && (flags & kWhereJoin)) Put(u" =* ");
    else Put(u" = ");
  } else if (flags & kWhereNotEqual) Put(u" <> ");
  else if (flags & kWhereGreaterEqual) Put(u" >= ");
  else if (flags & kWhereLessEqual) Put(u" <= ");
  else if (flags & kWhereGreater) Put(u" > ");
  else if (flags & kWhereLess) Put(u" < ");
  else if (flags & kWhereLike) Put(u" LIKE ");
  else if (flags & kWhereIsNull) Put(u" Is NULL ");
  else Put(u" = ");
}

// Reads one column from the record. In the integer, double and text branches exactly one value is
// put whatever the record holds, even for a null pointer or an empty text. That must stay so: the
// memo is not given the record, so a shape that depended on its contents would be reused with the
// wrong number of values.
void Builder::PutRecordValue(const ColumnDescriptor& c) {
  const bool quoteNumbers = dialect_ == kDatabaseSqlite || dialect_ == kDatabaseFoxPro;
  const bool variable = c.variableLength != 0;
  const uint32_t off = c.recordOffset;
  if (c.type == kColumnInt32 || c.type == kColumnInt16) {
    const void* from = record_ + off;
    if (variable) {
      // For a variable-length column the record holds a pointer to the value at this offset, not
      // the value itself. A null pointer is written as an empty text.
      from = Load<const void*>(record_, off);
      if (!from) {
        PutText(u"");
        return;
      }
    }
    // The column holds whole numbers: the quoted literal and the number store the same.
    PutInteger(c.type == kColumnInt32 ? Load<int32_t>(from, 0) : Load<int16_t>(from, 0), quoteNumbers);
    return;
  }
  if (IsDoubleType(c.type)) {
    if (variable) {
      const void* p = Load<const void*>(record_, off);
      if (!p) PutText(u"");
      else PutNumber(FixedDigits(Load<double>(p, 0), 6), false, true);
      return;
    }
    const int decimals = c.type == kColumnDouble7 ? 7 : c.type == kColumnDouble8 ? 8 : 6;
    PutNumber(FixedDigits(Load<double>(record_, off), decimals), quoteNumbers, true);
    return;
  }
  if (IsTextType(c.type)) {
    std::u16string_view text;
    if (variable) {
      const auto* p = Load<const char16_t*>(record_, off);
      // For a variable-length column c.size is not a size but the offset of an int32 in the record
      // that holds the capacity; CompleteBinding reads it the same way. For a fixed column it is
      // the field's length in characters.
      const int32_t capacity = Load<int32_t>(record_, c.size);
      if (p && capacity > 0) text = Name(p, static_cast<size_t>(capacity));
    } else {
      text = Name(reinterpret_cast<const char16_t*>(record_ + off), c.size);
    }
    if (text.empty()) {
      // An empty fixed text is one blank in an Update; a variable-length one is empty
      // there. Type 7 is one blank in an Insert either way.
      const bool blank = variable ? (c.type == kColumnTextBlank && op_ == kOpInsert)
                                  : (c.type == kColumnTextBlank || op_ == kOpUpdate);
      PutText(blank ? u" " : u"");
      return;
    }
    PutText(text);
  }
  // kColumnInt64 cannot be written.
}

// A comparison with another column adds only a name and no value, so it is entirely part of the
// shape. Any other kind gives at most one value. The number 5 compared with a text column becomes
// '5', while against a numeric column it stays 5.
void Builder::PutConditionValue(const WhereCondition& w, const ColumnDescriptor& c, bool bareNames) {
  if (w.valueKind == kValueColumn) {
    const ColumnDescriptor* other = FindColumn(table_, w.value.column);
    if (!other) return;
    if (bareNames) Put(ColumnName(*other));
    else PutQualified(*other);
    return;
  }
  // A text value is always quoted, whatever the column's type, so that it can never
  // become part of the statement.
  const bool quote = IsTextType(c.type) || w.valueKind == kValueText;
  NumberText number;
  std::u16string_view text;  // a text value
  switch (w.valueKind) {
    case kValueInt16: number = Digits(w.value.int16); break;
    case kValueUInt16: number = Digits(w.value.uint16); break;
    case kValueInt32: number = Digits(w.value.int32); break;
    case kValueUInt32: number = Digits(w.value.uint32); break;
    case kValueText: text = w.value.text ? std::u16string_view(w.value.text) : std::u16string_view(); break;
    case kValueDouble: number = FixedDigits(w.value.real, 6); break;
    default: break;
  }
  // Text is tested before the range check below, which takes every kind between kValueInt16 and
  // kValueDouble as a number and so depends on the order of those constants.
  if (w.valueKind == kValueText) {
    PutText(text);
  } else if (w.valueKind >= kValueInt16 && w.valueKind <= kValueDouble) {
    PutNumber(number, quote, w.valueKind == kValueDouble);
  } else if (quote) {
    PutText(u"");
  }
}

// Writes one condition and keeps groupOpen in step with its parentheses. The caller owns that flag
// and reads it afterwards to choose between OR inside a group and AND outside, so both exits have
// to handle kWhereCloseGroup.
void Builder::PutCondition(const WhereCondition& w, const ColumnDescriptor& c, bool bareNames, bool& groupOpen) {
  const bool upper = (w.flags & kWhereUpper) != 0;
  if (w.flags & kWhereOpenGroup) {
    Put(u"(");
    groupOpen = true;
  }
  if (w.flags & kWhereTest) {
    // Only SQLite runs the caller's test; elsewhere the condition holds for every row.
    if (dialect_ == kDatabaseSqlite && w.valueKind == kValueTest && HasColumnTests()) {
      Put(kSqliteColumnTest);
      Put(u"(");
      // The caller's test travels as a value with its own mark, so the same shape serves different
      // tests.
      PutValue(SqlParam{SqlParam::kTest, false, 0, 0, 0, 0, w.value.test});
      Put(u", ");
      if (bareNames) Put(ColumnName(c));
      else PutQualified(c);
      Put(u")");
    } else {
      Put(u"1 = 1");
    }
    if (w.flags & kWhereCloseGroup) {
      Put(u")");
      groupOpen = false;
    }
    return;
  }
  // Both sides are wrapped in upper(), which makes the comparison ignore case.
  if (upper) Put(u"upper(");
  if (bareNames) Put(ColumnName(c));
  else PutQualified(c);
  if (upper) Put(u")");
  PutOperator(w.flags, true);
  // No right-hand side follows here, since PutOperator has written the complete test. A condition
  // with kWhereIsNull must therefore carry none of the comparison flags that PutOperator checks
  // earlier.
  if (!(w.flags & kWhereIsNull)) {
    if (upper) Put(u"upper(");
    PutConditionValue(w, c, bareNames);
    if (upper) Put(u")");
  }
  if (w.flags & kWhereCloseGroup) {
    Put(u")");
    groupOpen = false;
  }
}

bool IsJoinCondition(const WhereCondition& w) { return (w.flags & kWhereJoin) && w.valueKind == kValueColumn; }

// Reads joins only from the start of the list and stops at the first entry that is not one, so
// joins have to stand before all other conditions. Neighbouring joins between the same two tables
// share one clause: A.x = B.x followed by A.y = B.y gives INNER JOIN B ON A.x = B.x AND A.y = B.y.
// No values arise here, which is why Build can skip the call when only values are wanted.
void Builder::PutSqliteJoins(const WhereCondition* conditions) {
  const ColumnDescriptor* prevLeft = nullptr;
  const ColumnDescriptor* prevRight = nullptr;
  for (const WhereCondition* w = conditions; w->ordinal != 0 && IsJoinCondition(*w); ++w) {
    const ColumnDescriptor* left = FindColumn(table_, w->ordinal);
    const ColumnDescriptor* right = FindColumn(table_, w->value.column);
    if (!left || !right) continue;
    // prevLeft and prevRight are set together, so testing one of them is enough. The comparison
    // looks only at the join just before, so joins on the same pair of tables must be adjacent to
    // share an ON.
    if (prevLeft && EqualsNoCase(SourceTable(*prevLeft), SourceTable(*left)) &&
        EqualsNoCase(SourceTable(*prevRight), SourceTable(*right))) {
      Put(u" AND ");
    } else {
      Put(u" INNER JOIN ");
      Put(SourceTable(*right));
      Put(u" ON ");
    }
    Put(SourceTable(*left));
    Put(u".");
    Put(ColumnName(*left));
    if (w->flags & kWhereNotEqual) Put(u" <> ");
    else if (w->flags & kWhereGreaterEqual) Put(u" >= ");
    else if (w->flags & kWhereLessEqual) Put(u" <= ");
    else if (w->flags & kWhereLike) Put(u" LIKE ");
    else Put(u" = ");
    Put(SourceTable(*right));
    Put(u".");
    Put(ColumnName(*right));
    prevLeft = left;
    prevRight = right;
  }
}

// Conditions are joined by OR while a group is open and by AND otherwise: a = 1 opening a group, a
// = 2 closing it and then b = 3 gives (a = 1 OR a = 2) AND b = 3.
void Builder::PutWhere(const WhereCondition* conditions) {
  const bool skipJoins = dialect_ == kDatabaseAccess || dialect_ == kDatabaseSqlite || Pg();
  bool wroteAny = false;
  bool groupOpen = false;
  for (const WhereCondition* w = conditions; w->ordinal != 0; ++w) {
    // These entries are left out because SQLite gets its joins from PutSqliteJoins, and an Access
    // or PostgreSQL Update gets them from PutHead. The remaining dialects keep them here, as
    // comparisons with *=, =* or another operator.
    if ((w->flags & kWhereJoin) && skipJoins) continue;
    const ColumnDescriptor* c = FindColumn(table_, w->ordinal);
    if (!c) continue;
    if (!wroteAny) Put(u" WHERE ");
    wroteAny = true;
    PutCondition(*w, *c, false, groupOpen);
    // The separator depends only on whether another entry follows, not on whether that entry will
    // be written. Once one condition is out, each later entry must therefore be one this loop
    // writes. A group still open at the end of the list is closed here.
    if (w[1].ordinal != 0) Put(groupOpen ? u" OR " : u" AND ");
    else if (groupOpen) Put(u")");
  }
}

// An update through a join on SQLite: the joined table enters through a sub-select.
void Builder::PutSqliteUpdateWhere(const WhereCondition* conditions, const WhereCondition& join) {
  const ColumnDescriptor* k = FindColumn(table_, join.ordinal);
  const ColumnDescriptor* l = FindColumn(table_, join.value.column);
  if (!k || !l) return;
  Put(u" WHERE ");
  Put(ColumnName(*k));
  Put(u" IN (SELECT ");
  Put(ColumnName(*l));
  Put(u" FROM ");
  Put(SourceTable(*l));
  // The first pass writes the conditions on the joined table inside the sub-select, the second the
  // rest after it. Values are collected in this order too, not in list order, so they match the
  // marks from left to right.
  for (int pass = 0; pass < 2; ++pass) {
    bool first = true;
    bool groupOpen = false;
    for (const WhereCondition* w = conditions; w->ordinal != 0; ++w) {
      if (w->flags & kWhereJoin) continue;
      const ColumnDescriptor* c = FindColumn(table_, w->ordinal);
      if (!c) continue;
      const bool inSubSelect = EqualsNoCase(SourceTable(*c), SourceTable(*l));
      if (inSubSelect != (pass == 0)) continue;
      if (first) Put(pass == 0 ? u" WHERE " : u" AND ");
      else Put(groupOpen ? u" OR " : u" AND ");
      first = false;
      // Bare column names are enough, as each pass stands in the scope of its own table.
      PutCondition(*w, *c, true, groupOpen);
    }
    if (pass == 0) Put(u") ");
  }
}

void Builder::PutFrom() {
  Put(u" FROM ");
  // A Delete names one table only, the first of the list, whereas the other operations that reach
  // this point list them all.
  if (op_ == kOpDelete) {
    const std::u16string_view name = FirstSqlName(table_);
    if (name.empty()) return;
    PutOwnerPart();
    PutTableName(name);
    return;
  }
  bool first = true;
  ForEachSqlName(table_, [&](std::u16string_view name) {
    if (!first) Put(u", ");
    first = false;
    switch (dialect_) {
      case kDatabaseAccess:
        Put(u"[");
        Put(name);
        Put(u"]");
        break;
      case kDatabaseFoxPro:
        Put(u"[");
        Put(prefix_);
        Put(name);
        Put(u"]");
        break;
      case kDatabaseDb2:
      case kDatabasePostgres:
        PutOwnerPart();
        PutTableName(name);
        break;
      default:
        Put(name);
    }
  });
}

// Points the binding into the caller's record, so the record must stay in place as long as the
// binding is used. This is needed on every build, even with a known shape, because the record may
// be a different one each time.
void Builder::CompleteBinding(ColumnBinding& b, const ColumnDescriptor& c) {
  b.variableLength = c.variableLength;
  b.cType = CTypeOf(c.type);
  b.value = record_ + c.recordOffset;
  if (c.variableLength) b.capacity = reinterpret_cast<int32_t*>(record_ + c.size);
  else b.length = static_cast<intptr_t>(c.size);
  // Offset 0 means the column has no indicator, so an indicator can never be the record's first
  // field.
  b.indicator = c.indicatorOffset ? reinterpret_cast<int32_t*>(record_ + c.indicatorOffset) : nullptr;
}

// The words before the columns; they hold no values.
void Builder::PutHead(const ColumnBinding* list, const WhereCondition* conditions, bool isSelect, bool isAggregate) {
  const std::u16string_view firstName = FirstSqlName(table_);
  if (isSelect || isAggregate) {
    Put(op_ == kOpSelectDistinctCursor ? u"SELECT DISTINCT " : u"SELECT ");
  } else if (op_ == kOpUpdate) {
    Put(u"UPDATE ");
    PutOwnerPart();
    std::u16string_view target = firstName;
    for (const ColumnBinding* b = list; b->ordinal != 0; ++b) {
      const ColumnDescriptor* c = FindColumn(table_, b->ordinal);
      // Each column with a source table overwrites the target, so the last one in the list decides
      // which table is updated. The first SQL name serves only when no column has a source table.
      if (c && c->sourceTable[0]) target = SourceTable(*c);
    }
    PutTableName(target);
    if ((dialect_ == kDatabaseAccess || Pg()) && conditions) {
      for (const WhereCondition* w = conditions; w->ordinal != 0 && IsJoinCondition(*w); ++w) {
        const ColumnDescriptor* left = FindColumn(table_, w->ordinal);
        const ColumnDescriptor* right = FindColumn(table_, w->value.column);
        if (!left || !right) continue;
        Put(u" INNER JOIN ");
        PutTableName(SourceTable(*right));
        Put(u" ON ");
        PutTableName(SourceTable(*left));
        Put(u".");
        PutTableName(ColumnName(*left));
        PutOperator(w->flags, false);
        PutTableName(SourceTable(*right));
        Put(u".");
        PutTableName(ColumnName(*right));
      }
    }
    Put(u" SET ");
  } else if (op_ == kOpInsert) {
    Put(u"INSERT INTO ");
    PutOwnerPart();
    PutTableName(firstName);
    Put(u" (");
    bool first = true;
    // This loop must skip the same entries as the value loop in Build and keep the same order;
    // otherwise names and values of the Insert would no longer pair up.
    for (const ColumnBinding* b = list; b->ordinal != 0; ++b) {
      const ColumnDescriptor* c = FindColumn(table_, b->ordinal);
      if (!c) continue;
      if (!first) Put(u", ");
      first = false;
      if (dialect_ == kDatabaseAccess) {
        Put(u"[");
        Put(ColumnName(*c));
        Put(u"]");
      } else {
        PutTableName(ColumnName(*c));
      }
    }
    Put(u") VALUES(");
  } else if (op_ == kOpDelete) {
    Put(u"DELETE ");
  } else if (op_ == kOpAddColumn || op_ == kOpDropColumn) {
    Put(u"ALTER TABLE ");
    PutOwnerPart();
    PutTableName(firstName);
  }
}

// Runs in two modes that have to meet the values in the same order. Put does nothing when only
// values are wanted, so mixed steps run in both modes, while steps that hold no values at all are
// skipped. A new step that puts a value must not stand behind a valuesOnly_ check.
void Builder::Build(ColumnBinding* bindings, const WhereCondition* conditions, int o1, int o2, int o3) {
  static const ColumnBinding kNoBindings{};
  // The constant can stand in for a missing list because its ordinal is 0: every loop ends before
  // writing to it, so the const_cast never leads to a change.
  ColumnBinding* list = bindings ? bindings : const_cast<ColumnBinding*>(&kNoBindings);
  const bool isSelect = op_ == kOpSelect || op_ == kOpSelectCursor || op_ == kOpSelectDistinctCursor;
  const bool isAggregate = op_ == kOpCount || op_ == kOpMax || op_ == kOpCountDistinct;
  // The parts without values are left out when only the values are wanted.
  if (!valuesOnly_) PutHead(list, conditions, isSelect, isAggregate);

  // The columns.
  bool first = true;
  // Outside SQLite a select lists fixed-length columns first and variable-length ones second. A
  // variable, B fixed, C fixed is selected as B, C, A, so the result columns need not follow the
  // order of the bindings.
  const bool fixedFirst = isSelect && dialect_ != kDatabaseSqlite;
  for (int pass = 0; pass < (fixedFirst ? 2 : 1); ++pass) {
    for (ColumnBinding* b = list; b->ordinal != 0; ++b) {
      const ColumnDescriptor* c = FindColumn(table_, b->ordinal);
      if (!c) continue;
      if (isAggregate) {
        Put(op_ == kOpCount ? u"COUNT (" : op_ == kOpMax ? u"MAX (" : u"COUNT (DISTINCT ");
        PutQualified(*c);
        // An aggregate uses only the first column it finds and delivers its result as a long at
        // the very start of the record, whatever the column's own type and offset are.
        b->cType = kCTypeLong;
        b->variableLength = 0;
        b->value = record_;
        b->length = 2;
        b->indicator = nullptr;
        break;
      }
      if (fixedFirst && (c->variableLength != 0) != (pass == 1)) continue;
      switch (op_) {
        case kOpUpdate:
          if (!first) Put(u", ");
          if (dialect_ != kDatabaseSqlite && c->sourceTable[0]) {
            PutTableName(SourceTable(*c));
            Put(u".");
          }
          PutTableName(ColumnName(*c));
          Put(u" = ");
          PutRecordValue(*c);
          break;
        case kOpInsert:
          if (!first) Put(u", ");
          PutRecordValue(*c);
          break;
        case kOpDelete:
          // SQLite and PostgreSQL get DELETE FROM without a column list; the other dialects name
          // the columns between the two words.
          if (dialect_ == kDatabaseSqlite || Pg()) break;
          if (!first) Put(u", ");
          PutQualified(*c);
          break;
        case kOpAddColumn:
          if (!first) Put(u",");
          Put(u" ADD COLUMN ");
          PutTableName(ColumnName(*c));
          Put(ColumnTypeWord(*c, dialect_));
          break;
        case kOpDropColumn:
          if (!first) Put(u",");
          Put(u" DROP COLUMN ");
          PutTableName(ColumnName(*c));
          break;
        default:  // the selects
          if (!first) Put(u", ");
          PutQualified(*c);
          CompleteBinding(*b, *c);
      }
      first = false;
    }
  }
  // Closes the parenthesis opened by the aggregate word, or by VALUES( in PutHead.
  if (op_ == kOpCount || op_ == kOpInsert || op_ == kOpMax || op_ == kOpCountDistinct) Put(u")");

  if ((isSelect || isAggregate || op_ == kOpDelete) && !valuesOnly_) PutFrom();

  const bool hasConditions = conditions && conditions->ordinal != 0;
  if (hasConditions) {
    const WhereCondition* updateJoin = nullptr;
    if (dialect_ == kDatabaseSqlite && op_ == kOpUpdate) {
      // Unlike PutSqliteJoins, this search covers the whole list and takes the first entry flagged
      // as a join, wherever it stands.
      for (const WhereCondition* w = conditions; w->ordinal != 0; ++w) {
        if (w->flags & kWhereJoin) {
          updateJoin = w;
          break;
        }
      }
    }
    if (dialect_ == kDatabaseSqlite && op_ != kOpUpdate && !valuesOnly_) PutSqliteJoins(conditions);
    if (updateJoin) PutSqliteUpdateWhere(conditions, *updateJoin);
    else PutWhere(conditions);
  }

  // A zero ends the sort list: with 3, 0, 5 only column 3 is used. An ordinal that matches no
  // column is dropped, but those after it still count.
  if (isSelect && o1 != 0 && !valuesOnly_) {
    const ColumnDescriptor* order[3] = {};
    size_t n = 0;
    if (const ColumnDescriptor* c = FindColumn(table_, o1)) order[n++] = c;
    if (o2 != 0) {
      if (const ColumnDescriptor* c = FindColumn(table_, o2)) order[n++] = c;
      if (o3 != 0) {
        if (const ColumnDescriptor* c = FindColumn(table_, o3)) order[n++] = c;
      }
    }
    for (size_t i = 0; i < n; ++i) {
      Put(i == 0 ? u" ORDER BY " : u", ");
      PutQualified(*order[i]);
    }
  }
}

// A 64-bit hash of a shape's text, four characters at a time.
uint64_t HashShape(std::u16string_view text) {
  uint64_t h = text.size() * 0xff51afd7ed558ccdull;
  const char16_t* p = text.data();
  size_t n = text.size();
  for (; n >= 4; n -= 4, p += 4) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    h = (h ^ word) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 32;
  }
  for (; n > 0; --n, ++p) h = (h ^ *p) * 0x100000001b3ull;
  return h ^ (h >> 29);
}

}  // namespace

// Empties the statement but keeps the buffer and its capacity for the next one. It also lifts the
// overflow mark, which otherwise blocks every append, and cancels a pending text so that
// MakeSqlText will not write the old statement.
void ClearSql(ConnectionRecord* rec) {
  rec->sqlLength = 0;
  rec->sqlOverflow = false;
  if (rec->sqlBuffer) rec->sqlBuffer[0] = 0;
  if (rec->params) rec->params->textPending = false;
}

bool MakeSqlText(ConnectionRecord* rec) {
  SqlParams* params = rec->params;
  if (!params || !params->textPending) return !rec->sqlOverflow;
  // Cleared before the work starts, so a second call adds nothing and only reports whether the
  // text fitted.
  params->textPending = false;
  const SqlShape& shape = *params->shape;
  const std::u16string_view text = shape.text;
  size_t from = 0;
  // With the shape a = ? AND b = ? the marks are 4 and 14. A quoted 5 and a plain 7 give a = '5'
  // AND b = 7. Cutting at marks rather than searching for '?' keeps a question mark in a name from
  // being taken for a value. Results of the single appends need no check, because an overflow
  // stays set until ClearSql.
  for (size_t i = 0; i < params->values.size() && i < shape.marks.size(); ++i) {
    const SqlParam& p = params->values[i];
    AppendSql(rec, text.substr(from, shape.marks[i] - from));
    if (p.quoted) AppendSql(rec, u"'");
    if (p.kind == SqlParam::kInteger) AppendSql(rec, Digits(p.integer).view());
    else if (p.kind == SqlParam::kTest) AppendSql(rec, u"NULL");
    else AppendSql(rec, std::u16string_view(params->arena).substr(p.offset, p.length), p.quoted);
    if (p.quoted) AppendSql(rec, u"'");
    from = shape.marks[i] + 1;
  }
  AppendSql(rec, text.substr(from));
  return !rec->sqlOverflow;
}

bool AppendSql(ConnectionRecord* rec, std::u16string_view text, bool doubleQuotes) {
  if (rec->sqlOverflow) return false;
  // A small reserve for doubled quotes; a text that needs more is handled by the character loop
  // below.
  const int64_t extra = doubleQuotes ? 10 : 0;
  if (!rec->sqlBuffer || rec->sqlLength + static_cast<int64_t>(text.size()) + extra >= rec->sqlCapacity) {
    if (!GrowSqlBuffer(rec, static_cast<int64_t>(text.size()) + extra)) {
      rec->sqlOverflow = true;
      return false;
    }
  }
  // Room for the text with every character doubled and the terminator: copy straight.
  const int64_t worst = rec->sqlLength + static_cast<int64_t>(text.size()) * (doubleQuotes ? 2 : 1) + 1;
  if (worst <= rec->sqlCapacity) {
    char16_t* out = rec->sqlBuffer + rec->sqlLength;
    if (!doubleQuotes) {
      if (!text.empty()) std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
      out += text.size();
    } else {
      for (char16_t ch : text) {
        *out++ = ch;
        if (ch == u'\'') *out++ = ch;
      }
    }
    rec->sqlLength = static_cast<int32_t>(out - rec->sqlBuffer);
    rec->sqlBuffer[rec->sqlLength] = 0;
    return true;
  }
  // Reached only when quotes are doubled and the worst case does not fit, for example length 32000
  // plus 500 characters in a capacity of 32768: 33001 might be needed, though usually far less is.
  // The buffer then grows only if the quotes really fill it.
  for (char16_t ch : text) {
    const int copies = (doubleQuotes && ch == u'\'') ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
      // Keep room for the terminator.
      if (rec->sqlLength + 1 >= rec->sqlCapacity && !GrowSqlBuffer(rec, 1)) {
        rec->sqlBuffer[rec->sqlLength] = 0;
        rec->sqlOverflow = true;
        return false;
      }
      rec->sqlBuffer[rec->sqlLength++] = ch;
    }
  }
  rec->sqlBuffer[rec->sqlLength] = 0;
  return true;
}

const TableDescriptor* FindTable(const TableDescriptor* list, int id) {
  if (!list) return nullptr;
  for (const TableDescriptor* t = list; t->id != kDescriptorListEnd; ++t) {
    if (t->id == id) return t;
  }
  return nullptr;
}

// Ordinal 0 is refused because it marks the end of lists. The columns end at the first empty name
// or at the end of the array, and with duplicate ordinals the first column wins.
const ColumnDescriptor* FindColumn(const TableDescriptor& table, int ordinal) {
  if (ordinal == 0) return nullptr;
  for (const ColumnDescriptor& c : table.columns) {
    if (!c.name[0]) break;
    if (c.ordinal == ordinal) return &c;
  }
  return nullptr;
}

int16_t CTypeOf(int columnType) {
  switch (columnType) {
    case kColumnInt32: return kCTypeLong;
    case kColumnInt16: return kCTypeShort;
    case kColumnDouble:
    case kColumnDouble7:
    case kColumnDouble8: return kCTypeDouble;
    case kColumnInt64: return kCTypeBigInt;
    case kColumnBinary: return kCTypeBinary;
    default: return kCTypeWChar;
  }
}

std::u16string ColumnTypeWord(const ColumnDescriptor& column, int databaseType) {
  const bool sqlite = databaseType == kDatabaseSqlite;
  // PostgreSQL has no LONG, SHORT, MEMO or BINARY; it gets its own words for the same types.
  const bool pg = databaseType == kDatabasePostgres;
  switch (column.type) {
    case kColumnInt32: return sqlite || pg ? u" INTEGER" : u" LONG";
    case kColumnInt16: return sqlite ? u" INTEGER" : pg ? u" SMALLINT" : u" SHORT";
    case kColumnText:
      if (sqlite) return u" TEXT";
      // The declared length leaves out the terminating zero: size 51 gives TEXT(50), or
      // VARCHAR(50) on PostgreSQL. Size 0 stays 0 instead of going below it.
      return (pg ? u" VARCHAR(" : u" TEXT(") + IntText(column.size > 0 ? column.size - 1 : 0) + u")";
    case kColumnLongText:
    case kColumnMemo: return sqlite ? u" BLOB" : pg ? u" TEXT" : u" MEMO";
    case kColumnBinary: return sqlite ? u" BLOB" : pg ? u" BYTEA" : u" BINARY";
    default: return u"";
  }
}

void BuildStatement(ConnectionRecord* rec, const char16_t* tablePrefix, const TableDescriptor& table, int op,
                    ColumnBinding* bindings, const WhereCondition* conditions, int orderBy1, int orderBy2,
                    int orderBy3, void* record, bool lookUpPrepared) {
  ClearSql(rec);
  const bool fillsEmptyList = op == kOpSelect || op == kOpSelectCursor || op == kOpInsert || op == kOpDelete ||
                              op == kOpSelectDistinctCursor;
  // An empty list means all columns, so the caller's array needs room for every column plus the
  // closing entry. An empty Update list is not filled. This comes before the memo lookup, so that
  // Find sees the finished list.
  if (fillsEmptyList && bindings && bindings->ordinal == 0) {
    ColumnBinding* b = bindings;
    for (const ColumnDescriptor& c : table.columns) {
      if (!c.name[0]) break;
      *b = ColumnBinding{};
      b->ordinal = c.ordinal;
      ++b;
    }
    *b = ColumnBinding{};
  }
  if (!rec->params) rec->params = new SqlParams;
  if (!rec->shapes) rec->shapes = new ShapeMemo;
  SqlParams& params = *rec->params;
  params.Clear();
  // From here on MakeSqlText would read params.shape, so both paths below have to set it before
  // returning.
  params.textPending = true;
  const ShapeMemo::Known* known = rec->shapes->Find(table, op, rec->databaseType, tablePrefix, bindings, conditions,
                                                    orderBy1, orderBy2, orderBy3);
  if (known) {
    Builder(rec, params, tablePrefix, table, op, record, true).Build(bindings, conditions, orderBy1, orderBy2, orderBy3);
    // Set before the lookup of a prepared statement, so the shape is valid even when nothing is
    // found and the result can be ignored.
    params.shape = known->shape;
    params.hash = known->hash;
    if (lookUpPrepared) FindPreparedShape(rec, params);
    return;
  }
  Builder(rec, params, tablePrefix, table, op, record, false).Build(bindings, conditions, orderBy1, orderBy2, orderBy3);
  // The hash has to be ready before FindPreparedShape, which searches by it.
  params.hash = HashShape(params.built.text);
  // A shape prepared before is shared with its statement; a new one is copied out of the
  // buffer, which keeps its capacity for the next statement.
  if (!lookUpPrepared || !FindPreparedShape(rec, params)) params.shape = std::make_shared<SqlShape>(params.built);
  rec->shapes->Remember(params.shape, params.hash);
}

}  // namespace dblib
