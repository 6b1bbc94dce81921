#pragma once
// Number fields: of the typed characters only digits and backspace get through;
// keys that type nothing (arrows, Home) still move the cursor.
class QLineEdit;

void AcceptDigitsOnly(QLineEdit* edit);
