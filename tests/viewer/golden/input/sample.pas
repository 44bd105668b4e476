{ sample.pas: Pascal for the colouriser's golden test }
program Sample;

uses SysUtils;

(* a block comment
   over two lines *)
var
  I, Total: Integer;
  Name: string;

function Square(X: Integer): Integer;
begin
  Result := X * X; // line comment
end;

BEGIN
  Total := 0;
  for I := 1 to 10 do
    Total := Total + Square(I);
  Name := 'It''s done';
  WriteLn(Name, ' ', Total, #13#10);
  {$IFDEF DEBUG} WriteLn('debug'); {$ENDIF}
  WriteLn('Größe: ', Änderung); { Änderung in Windows-1252 }
End.
