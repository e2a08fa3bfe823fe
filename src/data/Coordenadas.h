#pragma once
// Numbers and exchange coordinates written as text: the permissive number
// reader, degrees-minutes-seconds, and the two distances of the model. One
// implementation serves TMainData and TDatos. Locale-free on purpose.

#include <QString>

namespace peln {

// Keeps digits and "."; "-", "(" and ")" anywhere make the result negative;
// everything else is dropped. The longest leading decimal number of what is
// kept is read ("1.2.3" reads 1.2); nothing readable gives 0.
double ParseNumber(const QString& texto);

// Decimal degrees from a degrees-minutes-seconds text ("4:35:10", "4 30 36",
// "74,5"). A sign written on the degrees alone applies to the whole value.
double ParseGrados(const QString& texto);

// Kilometres between two points in decimal degrees, by the spherical law of
// cosines at 69 statute miles per degree times 1.6 km per mile; 0 when the
// computation fails.
double DistanciaGranCirculo(double lat1, double lon1, double lat2, double lon2);

// Kilometres between two points given as four degrees-minutes-seconds texts.
// Signs are dropped, and 0 means "unknown": any coordinate that reads 0, or
// two equal points, give 0.
double DistanciaGeografica(const QString& lat1, const QString& lon1, const QString& lat2, const QString& lon2);

// Distance between two points in plane coordinates ("BCPM"):
// sqrt(((H1 - H2)^2 + (V1 - V2)^2) / 10).
double DistanciaPlana(const QString& v1, const QString& h1, const QString& v2, const QString& h2);

// The same two distances from coordinates already read, for a point measured many times:
// the absolute values of ParseGrados, or the values of ParseNumber.
double DistanciaGeograficaGrados(double lat1, double lon1, double lat2, double lon2);
double DistanciaPlanaNumeros(double v1, double h1, double v2, double h2);

} // namespace peln
