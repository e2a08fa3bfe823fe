#pragma once
// Writes an .xlsx file cell by cell. Each sheet's rows go as XML to a temporary
// file beside the target; Cerrar() packs them with the other parts of the
// workbook into the zip, deflated at a fast level. In constant-memory mode a row
// goes to disk as soon as a later row starts, so memory does not grow with the
// row count and rows must come in order; otherwise rows wait until the sheet
// ends and may come in any order. Within a row cells may come in any order, and
// a cell written twice keeps the last value.

#include "Libro.h"

#include <QString>
#include <memory>
#include <vector>

namespace peln {

class EscritorXlsx {
public:
    EscritorXlsx(const QString& archivo, bool memoriaConstante);
    ~EscritorXlsx();
    EscritorXlsx(const EscritorXlsx&) = delete;
    EscritorXlsx& operator=(const EscritorXlsx&) = delete;

    // Formats are registered once and used by their id.
    int RegistrarFormato(const Formato& f);
    void AgregarHoja(const QString& nombre);
    void AnchoColumna(int col, double caracteres);
    void AltoFila(int fila, double puntos);
    // The range's cells take `formato` until they are written.
    void Combinar(const Rango& r, int formato);
    void EscalaImpresion(int porcentaje);
    void Escribir(int fila, int col, const Celda& c, int formato);
    void Activar(int hoja);
    // Writes the file; throws ErrorUsuario when it cannot.
    void Cerrar();

private:
    struct Fila;
    struct HojaXlsx;
    struct Estilos;

    HojaXlsx& hojaActual();
    Fila& filaPendiente(int n);
    void celda(int fila, int col, const Celda& c, int formato);
    void emitirHasta(int fila);
    void volcar();
    void terminarHoja();
    int xf(int formato, bool fecha);
    [[noreturn]] void fallar(const QString& que, const QString& detalle = {}) const;

    QString m_archivo;
    bool m_memoriaConstante;
    std::vector<Formato> m_formatos;
    std::unique_ptr<Estilos> m_estilos;
    std::vector<std::unique_ptr<HojaXlsx>> m_hojas;
    int m_hojaActiva = 0;
};

} // namespace peln
