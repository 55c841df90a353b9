// Statement-site tables. A walk's statements are an enumeration in the
// source order of the walk; each form of the type lists its sites as
// {statement, label, key} rows in the order in which the form's statements
// stand in the source: the label (null: the generated "QZ_Eqn<number>") and,
// for a procedure call, the key its call site passes. A statement's number
// is its place among the form's rows, from 1, computed at compile time; a
// statement the form lacks has no row, and its site the number 0.
#pragma once

#include <cstddef>

namespace qz {

// The number of the statement at `place` (from 0) among a form's rows:
// its place from 1. Every table of statements numbers its rows this way.
constexpr int StatementNumber(std::size_t place) { return static_cast<int>(place) + 1; }

// One row of a form's table.
template <class S>
struct SiteRow {
  S statement;
  const char* label;
  int key;
};

// A form's sites: by statement (operator[], Has) and, numbered, in the
// form's order (begin, end: rows of the statement and its site). Site is
// the walk's site type, an aggregate {number, label, key}; S an
// enumeration of N statements.
template <class S, class Site, int N>
class SiteTable {
 public:
  struct Row {
    S statement;
    Site site;
  };

  // Numbers the rows by their places: SiteRow<S> rows, or a family's own
  // rows with the same three fields first; `key` names the column of keys
  // where a family's rows hold one for each of several forms. A statement
  // out of range or listed twice does not compile (the throw is reached at
  // compile time).
  template <class SourceRow, std::size_t R>
  constexpr explicit SiteTable(const SourceRow (&rows)[R], int SourceRow::*key = &SourceRow::key) {
    static_assert(R <= static_cast<std::size_t>(N), "no more rows than statements");
    for (int s = 0; s < N; ++s) m_at[s] = -1;
    for (std::size_t i = 0; i < R; ++i) {
      const int s = static_cast<int>(rows[i].statement);
      if (s < 0 || s >= N || m_at[s] >= 0) throw "each statement has at most one row in a form";
      const int number = StatementNumber(static_cast<std::size_t>(m_count));
      m_rows[m_count] = Row{rows[i].statement, Site{number, rows[i].label, rows[i].*key}};
      m_at[s] = m_count;
      m_count = number;
    }
  }

  // The site of `s`: number 0 when the form lacks it.
  constexpr const Site& operator[](S s) const {
    const int i = m_at[static_cast<int>(s)];
    return i >= 0 ? m_rows[i].site : m_none;
  }
  constexpr bool Has(S s) const { return m_at[static_cast<int>(s)] >= 0; }
  constexpr const Row* begin() const { return m_rows; }
  constexpr const Row* end() const { return m_rows + m_count; }
  constexpr int size() const { return m_count; }

 private:
  Row m_rows[N] = {};
  int m_at[N] = {};
  int m_count = 0;
  Site m_none = {};
};

}  // namespace qz
