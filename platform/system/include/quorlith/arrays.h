// The system library's arrays of two and three indices, on the host's
// array (zebexp/arrays.h). Each index is an integer (I) or a text (S); the
// letters of the class name give the indices in order, and SetDim and Find
// take their sets and values in that order. SetDim gives 0, or
// QZ_Matrix::kRefused when a set is not of its index's kind (nothing
// changes then), or QZ_Matrix::kElementsMissing; Find gives null for index
// values without an element. Texts compare without regard to case.
#pragma once

#include "zebexp/api.h"
#include "zebexp/arrays.h"

class ZEBEXP_API QZ_BASE_II : public QZ_Matrix {
 public:
  QZ_BASE_II();
  QZ_BASE_II(const QZ_BASE_II& other);
  QZ_BASE_II& operator=(const QZ_BASE_II& other);
  ~QZ_BASE_II() override;
  int SetDim(QZ_Set& first, QZ_Set& second);
  QZ_Type* Find(int first, int second) const;
};

class ZEBEXP_API QZ_BASE_IS : public QZ_Matrix {
 public:
  QZ_BASE_IS();
  QZ_BASE_IS(const QZ_BASE_IS& other);
  QZ_BASE_IS& operator=(const QZ_BASE_IS& other);
  ~QZ_BASE_IS() override;
  int SetDim(QZ_Set& first, QZ_Set& second);
  QZ_Type* Find(int first, const char* second) const;
};

class ZEBEXP_API QZ_BASE_SI : public QZ_Matrix {
 public:
  QZ_BASE_SI();
  QZ_BASE_SI(const QZ_BASE_SI& other);
  QZ_BASE_SI& operator=(const QZ_BASE_SI& other);
  ~QZ_BASE_SI() override;
  int SetDim(QZ_Set& first, QZ_Set& second);
  QZ_Type* Find(const char* first, int second) const;
};

class ZEBEXP_API QZ_BASE_SS : public QZ_Matrix {
 public:
  QZ_BASE_SS();
  QZ_BASE_SS(const QZ_BASE_SS& other);
  QZ_BASE_SS& operator=(const QZ_BASE_SS& other);
  ~QZ_BASE_SS() override;
  int SetDim(QZ_Set& first, QZ_Set& second);
  QZ_Type* Find(const char* first, const char* second) const;
};

class ZEBEXP_API QZ_BASE_ISS : public QZ_Matrix {
 public:
  QZ_BASE_ISS();
  QZ_BASE_ISS(const QZ_BASE_ISS& other);
  QZ_BASE_ISS& operator=(const QZ_BASE_ISS& other);
  ~QZ_BASE_ISS() override;
  int SetDim(QZ_Set& first, QZ_Set& second, QZ_Set& third);
  QZ_Type* Find(int first, const char* second, const char* third) const;
};

class ZEBEXP_API QZ_BASE_SIS : public QZ_Matrix {
 public:
  QZ_BASE_SIS();
  QZ_BASE_SIS(const QZ_BASE_SIS& other);
  QZ_BASE_SIS& operator=(const QZ_BASE_SIS& other);
  ~QZ_BASE_SIS() override;
  int SetDim(QZ_Set& first, QZ_Set& second, QZ_Set& third);
  QZ_Type* Find(const char* first, int second, const char* third) const;
};
