#pragma once
// The five parameter windows (switching, outside plant, traffic, transmission and
// capex-opex): one subject's columns of the current scenario's Parametros row as a
// two-column property grid, caption on the left and a data-aware editor on the right,
// with a navigator (edit, post, cancel, refresh), help and "&Salir".

#include "data/DataSet.h"
#include "data/windows/VentanaMdi.h"

#include <QPointer>

#include <vector>

class QPushButton;
class QTableWidget;

namespace peln {

class Navegador;

enum class EditorParametro {
    Texto,
    Numero,
    SiNo, // "NO" 0, "SI" 1
    Tecnologia, // "SDH" or "PDH", stored as shown
    ModoTrafico, // look-up over the traffic modes
};

struct FilaParametro {
    QString columna;
    QString titulo;
    bool soloLectura = false;
    EditorParametro editor = EditorParametro::Numero;
};

struct DefinicionParametros {
    QString clase; // "TParamCXForm"
    QString titulo;
    QString temaAyuda; // empty: "&Ayuda" does nothing
    int numero = 1; // MainData.Parametros1 ... Parametros5
    int anchoTitulos = 270;
    bool navegadorAvanzado = false;
    std::vector<FilaParametro> filas;
};

// The five parameter windows, switching first; the one of a class name, or null.
const std::vector<DefinicionParametros>& VentanasParametros();
const DefinicionParametros* BuscarVentanaParametros(const QString& clase);

class VentanaParametros : public VentanaMdi {
    Q_OBJECT
public:
    VentanaParametros(UntUtilities& kit, const DefinicionParametros& definicion, QWidget* parent = nullptr);
    ~VentanaParametros() override;

    const DefinicionParametros& Definicion() const { return m_def; }
    DataSet& Datos() const { return *m_ds; }
    // The editor of a column's row; null when the window has no such row.
    QWidget* Editor(const QString& columna) const;

    QTableWidget* wwDataInspector1;
    Navegador* DBEditBtns;
    QPushButton* bbAyuda;
    QPushButton* bbSalir;

    bool eventFilter(QObject* objeto, QEvent* evento) override;

protected:
    void showEvent(QShowEvent* e) override;
    // Made active again: reads the row of the scenario current now (asking to save a pending
    // edit of another scenario's row first).
    void Activada() override;

private:
    void FormCreate();
    // The current scenario's key (version, project, scenario); nulls when there is none.
    QVariantList claveActual() const;
    // The caption names the scenario whose row the window shows.
    void nombrarEscenario();

    DefinicionParametros m_def;
    QPointer<DataSet> m_ds;
};

} // namespace peln
